// placeholder until the audio generator lands
#include "assetgen/assetgen.h"
bool generate_audio(const std::string& data_dir) { return make_directory_tree(data_dir + "/MP3"); }
