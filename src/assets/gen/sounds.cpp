#include "art.hpp"
namespace hoofbeat::assetgen { void makeSounds(Sink&) {} }
