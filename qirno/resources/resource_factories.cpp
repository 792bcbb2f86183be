#include "qirno/resources/resource_factories.hpp"

#include "qirno/model/model.hpp"
#include "qirno/resources/sprite.hpp"

#include <map>

namespace qirno::detail {

const ResourceFactory* resource_factory_for(const std::string& extension) {
    static const std::map<std::string, ResourceFactory> factories = [] {
        const ResourceFactory sprite = [] { return std::make_shared<QIRNO_Sprite>(); };
        return std::map<std::string, ResourceFactory>{
            {".qirno", [] { return std::make_shared<QIRNO_Model>(); }},
            // ".qianim" joins when animations exist
            {".png", sprite},
            {".gif", sprite},
            {".jpg", sprite},
            {".jpeg", sprite},
        };
    }();
    const auto it = factories.find(extension);
    return it == factories.end() ? nullptr : &it->second;
}

} // namespace qirno::detail
