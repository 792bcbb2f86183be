#pragma once

// The demo's props: the pistol and the shell as OBJ text (read by the OBJ
// importer), and the sky sphere as a model file of the library.

#include <memory>
#include <string>

class QIRNO_Model;

namespace demo_assets {

// Z up, barrel along -X, the grip about the origin, the muzzle at
// (-0.5, 0, 0.2). Three material groups in the order the game's materials
// take them: "Body" (the slide and barrel, silver), "Dark" (the grip and the
// frame), "Black" (the trigger, its guard, the sights and the muzzle).
std::string prop_pistol_obj();
// One group: an ejected case along X, 0.5 long and 0.12 in radius, in world
// units; open at its mouth, closed at its base.
std::string prop_shell_obj();
// A unit sphere seen from inside: normals pointing to the centre, faces
// wound to face the centre, in the default vertex format, every triangle at
// material index 0. Texture coordinates are equirectangular about Z:
// u = atan2(y, x) / 2 pi + 0.5, v = acos(z) / pi (v = 0 at the zenith), the
// mapping the image-based light samples with.
std::shared_ptr<QIRNO_Model> prop_sky_sphere();

// Writes Assets/Pistol.obj, Assets/Shell.obj and QIRNO/Models/Sphere.qirno
// under the data folder.
void prop_models_write(const std::string& dataDir);

} // namespace demo_assets
