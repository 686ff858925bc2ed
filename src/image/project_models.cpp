// The model code table: which programmer model of the family wrote a project. Read projects keep the
// name for the record only.
#include <array>

#include "image/project_file.h"

namespace tamselgp::image {
namespace {

struct ModelEntry {
  std::uint8_t code;
  std::string_view name;
};

// 28 codes, 24 names: 15 and 31, 27, 43 and 59, 35 and 45 are the same model.
constexpr std::array<ModelEntry, 28> kModels{{
    {3, "TamselGP300"},   {5, "TamselGP500"},   {7, "TamselGP700"},   {9, "TamselGP900"},   {11, "TamselGP1100"},
    {13, "TamselGP1300"}, {15, "TamselGP8700"}, {16, "TamselGP1600"}, {19, "TamselGP1900"}, {21, "TamselGP2100"},
    {22, "TamselGP2200"}, {27, "TamselGP2700"}, {29, "TamselGP2900"}, {31, "TamselGP8700"}, {32, "TamselGP3200"},
    {35, "TamselGP3500"}, {37, "TamselGP3700"}, {39, "TamselGP3900"}, {43, "TamselGP2700"}, {45, "TamselGP3500"},
    {48, "TamselGP4800"}, {51, "TamselGP5100"}, {53, "TamselGP5300"}, {54, "TamselGP5400"}, {57, "TamselGP5700"},
    {59, "TamselGP2700"}, {61, "TamselGP6100"}, {80, "TamselGP8000"},
}};

constexpr std::string_view kFallbackModelName = "TamselGPxxxx";

}  // namespace

std::string_view ProjectModelName(std::uint8_t modelCode) {
  for (const ModelEntry& entry : kModels) {
    if (entry.code == modelCode) return entry.name;
  }
  return kFallbackModelName;
}

}  // namespace tamselgp::image
