#include "art.hpp"
namespace hoofbeat::assetgen { void makeMusic(Sink&) {} }
