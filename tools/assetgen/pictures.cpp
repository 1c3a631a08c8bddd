// placeholder until the picture generator lands
#include "assetgen/assetgen.h"
bool generate_pictures(const std::string& data_dir) { return make_directory_tree(data_dir + "/GFX"); }
