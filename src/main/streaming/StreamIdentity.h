#pragma once

#include <QtGlobal>

// What this console tells Art-Net and sACN peers about itself.
namespace StreamIdentity
{
// Art-Net OEM code: the unassigned-OEM value, until the maker has one of its
// own.
constexpr quint16 cArtNetOemCode = 0x00FF;
// ESTA manufacturer code from the range set aside for prototypes
// (0x7FF0-0x7FFF).
constexpr quint16 cEstaManufacturerCode = 0x7FF0;

constexpr char cArtNetShortName[] = "Valmora";
constexpr char cArtNetLongName[] = "ORV Control Systems - %1 ArtNet";
constexpr char cSacnSourceName[] = "ORV Control Systems - sACN";

// Length of the sACN component identifier, a UUID.
constexpr int cCidSize = 16;
}  // namespace StreamIdentity
