/*
 * Makes both base operations throw, so an importer works only through a subclass's overrides.
 */
#include "qirno/importers/importer.hpp"

#include "qirno/core/exception.hpp"

bool QIRNO_Importer::can_import(const std::string&) { throw QIRNO_NotImplementedException(); }

std::shared_ptr<QIRNO_Model> QIRNO_Importer::import_file(const std::string&) { throw QIRNO_NotImplementedException(); }
