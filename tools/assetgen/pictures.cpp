// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures.cpp: the picture half of the generator: the catalogue of Data/GFX and
// the loop that paints and writes it.
#include <cstdio>

#include "assetgen/assetgen.h"
#include "assetgen/picture_set.h"

namespace {

// The number is padded to two digits, so numbered("lvl", 7) gives "lvl07.jpg", the form that
// number_after() takes apart again. From 100 upwards the name would have three digits and
// number_after() would answer -1 for it.
std::string numbered(const char* stem, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.jpg", stem, n);
    return name;
}

std::vector<PictureSpec> build_catalogue() {
    std::vector<PictureSpec> list;
    // The small pictures are all thin neon edges and keep full colour resolution; the large
    // level pictures store colour at half resolution, which keeps Data/GFX small.
    list.push_back({"Kolvane3000.jpg", 560, 256, ChromaDetail::Full});
    list.push_back({"Qorb.jpg", 256, 128, ChromaDetail::Full});
    list.push_back({"Varnok.jpg", 230, 256, ChromaDetail::Full});
    for (int i = 0; i < CHARACTER_POSES; ++i) list.push_back({numbered("driller", i), 128, 128, ChromaDetail::Full});
    for (int i = 0; i < CHARACTER_POSES; ++i) list.push_back({numbered("piller", i), 128, 128, ChromaDetail::Full, Tone::Paper});
    for (int i = 0; i < LEVEL_PICTURES; ++i) list.push_back({numbered("lvl", i), 640, 480, ChromaDetail::Half});
    return list;
}

// The number in a name such as "lvl07.jpg" after the given stem, or -1.
int number_after(const std::string& name, const char* stem) {
    std::string prefix = stem;
    // The six extra characters are two digits and ".jpg". Checking the length first keeps the
    // indexing below inside the string.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return -1;
    if (name.compare(prefix.size() + 2, 4, ".jpg") != 0) return -1;
    char tens = name[prefix.size()], ones = name[prefix.size() + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
    return (tens - '0') * 10 + (ones - '0');
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the pointers that
// find_picture() hands out into it stay valid.
const std::vector<PictureSpec>& picture_catalogue() {
    static const std::vector<PictureSpec> catalogue = build_catalogue();
    return catalogue;
}

const PictureSpec* find_picture(const std::string& name) {
    for (const PictureSpec& spec : picture_catalogue())
        if (spec.name == name) return &spec;
    return nullptr;
}

// The size comes from the caller, not from the catalogue entry. When the name is unknown or a side
// is not positive, out is left as it was.
bool paint_picture(const std::string& name, int width, int height, Canvas& out) {
    if (find_picture(name) == nullptr || width <= 0 || height <= 0) return false;
    out = Canvas(width, height);
    if (name == "Kolvane3000.jpg") {
        paint_title(out);
    } else if (name == "Qorb.jpg") {
        paint_logo(out);
    } else if (name == "Varnok.jpg") {
        paint_partner(out);
    } else if (int pose = number_after(name, "driller"); pose >= 0) {
        paint_driller(out, pose);
    } else if (int piller_pose = number_after(name, "piller"); piller_pose >= 0) {
        paint_piller(out, piller_pose);
    } else {
        // A catalogued name that matches no branch above ends up here, so a new kind of picture
        // needs its own branch before this one; otherwise number_after() passes -1 on to
        // paint_level().
        paint_level(out, number_after(name, "lvl"));
    }
    return true;
}

// Names are handled in order and the first failure ends the run, leaving the files written before
// it in place; an empty list counts as success.
bool write_pictures(const std::string& gfx_dir, const std::vector<std::string>& names) {
    Canvas canvas;
    std::vector<uint8_t> rgb;
    for (const std::string& name : names) {
        const PictureSpec* spec = find_picture(name);
        if (spec == nullptr) {
            std::fprintf(stderr, "assetgen: no picture called %s\n", name.c_str());
            return false;
        }
        // The result can be ignored: the name was found just above and the catalogue's sizes are
        // positive.
        paint_picture(name, spec->width, spec->height, canvas);
        canvas_to_rgb(canvas, rgb, spec->tone);
        if (!write_jpeg(gfx_dir + "/" + name, spec->width, spec->height, rgb.data(), PICTURE_QUALITY, spec->chroma))
            return false;
    }
    return true;
}

bool generate_pictures(const std::string& data_dir) {
    const std::string gfx_dir = data_dir + "/GFX";
    if (!make_directory_tree(gfx_dir)) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", gfx_dir.c_str());
        return false;
    }
    std::vector<std::string> names;
    for (const PictureSpec& spec : picture_catalogue()) names.push_back(spec.name);
    return write_pictures(gfx_dir, names);
}
