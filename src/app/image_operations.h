#pragma once

// The arguments of the image workspace's operations (ImageWorkspace::LoadMainFile, LoadAreaFile, SaveArea).
namespace tamselgp::app {

/// The chip's three flash areas, each with its image.
enum class Area { Main, Data, Ext };

/// A first load starts from blank images; a further load adds to what they hold.
enum class LoadMode { First, More };

/// The formats an area is saved in.
enum class SaveFormat { Binary, IntelHex, SRecord };

}  // namespace tamselgp::app
