#pragma once

#include "image/area_save.h"
#include "image/image_areas.h"

// The arguments of the image workspace's operations (ImageWorkspace::LoadMainFile, LoadAreaFile, SaveArea).
namespace tamselgp::app {

/// The chip's three flash areas, each with its image.
using Area = image::ImageKind;

/// A first load starts from blank images; a further load adds to what they hold.
enum class LoadMode { First, More };

/// The formats an area is saved in.
using SaveFormat = image::SaveFormat;

}  // namespace tamselgp::app
