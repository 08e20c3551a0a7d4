// Where a material's texture comes from: an image file, a 1x1 colour, or a small generated
// pattern. The renderer turns a source into a texture once and shares it.
//
// In scene files ("texture" field):
//   "textures/crate.png"                                   an image under assets/
//   {"solid": [r, g, b, a]}                                a 1x1 texture
//   {"checker": {"size": 64, "cells": 8, "a": [..], "b": [..]}}
//   {"noise": {"size": 64, "seed": 1, "a": [..], "b": [..]}}  speckled blend of two colours
//   {"glow": 64}                                           a white spot fading out to its edge
//   null                                                   no texture (the colour alone)
#pragma once

#include "engine/core/describe.h"
#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sl {

struct TextureSource {
    // Disc, Ring and Hole: white shapes with smooth edges in alpha, for round interface controls
    // and masks. Glow: a white spot whose alpha falls off from the centre, for flashes, fire
    // and smoke.
    enum class Kind : uint8_t { None, File, Solid, Checker, Noise, Disc, Ring, Hole, Glow };
    Kind kind = Kind::None;
    std::string path;  // File: absolute path
    Color a = Color::white(), b = Color::black();
    int size = 64;
    int cells = 8;
    uint32_t seed = 1;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const TextureSource&) const = default;
    // Identifies the image, so equal sources share one texture.
    std::string key() const;

    static TextureSource file(std::string absolutePath);
    static TextureSource solid(Color c);
    static TextureSource checker(int size, int cells, Color a, Color b);
    static TextureSource noise(int size, uint32_t seed, Color a, Color b);
    // A white disc filling the square, or a ring along its edge `cells` percent of the size thick.
    static TextureSource disc(int size);
    static TextureSource ring(int size, int thicknessPercent);
    // The square left white around a transparent disc: a disc's inverse, for round masks.
    static TextureSource hole(int size);
    static TextureSource glow(int size);
};

// The pixels of a generated source (Solid, Checker, Noise, Disc, Ring, Hole, Glow), RGBA8 rows
// top to bottom.
// False for File and None.
bool generatePixels(const TextureSource& src, std::vector<uint8_t>& rgba, int& width, int& height);

template <>
const FieldCodec& CodecFor<TextureSource>::get();

}  // namespace sl
