// Writes layout bank files from a plain description, for romtool and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AetWTrack {
    // Empty: no keys. One value: a constant. Otherwise (time, value, tangent) triples.
    std::vector<float> keys;
    static AetWTrack constant(float v) { return AetWTrack{{v}}; }
};
struct AetWKeys {
    uint8_t blend = 0, matte = 0;
    AetWTrack anchor_x, anchor_y, pos_x, pos_y, rot_z, scale_x = AetWTrack::constant(1),
                                                        scale_y = AetWTrack::constant(1),
                                                        opacity = AetWTrack::constant(1);
};
struct AetWMarker {
    float time;
    std::string name;
};
struct AetWLayer {
    std::string name;
    float start = 0, end = 60, offset = 0, time_scale = 1;
    uint16_t flags = 1;
    uint8_t kind = 1;
    int item = -1;    // index of the scene's picture, sound or composition
    int parent = -1;  // index of a layer in the same composition
    std::vector<AetWMarker> markers;
    bool has_keys = true;
    AetWKeys keys;
    std::string params;
};
struct AetWComp {
    std::vector<AetWLayer> layers;
};
struct AetWPicture {
    uint16_t width = 0, height = 0;
    float rate = 1;
    std::vector<std::string> sources;
};
struct AetWScene {
    std::string name;
    float start = 0, end = 60, rate = 60;
    int32_t width = 640, height = 480;
    std::vector<AetWComp> comps;  // the root last
    std::vector<AetWPicture> pictures;
    std::vector<std::string> sounds;
};

std::vector<uint8_t> aet_write(const std::vector<AetWScene>& scenes);

// A free index of a layout bank: an empty scene named "unused_<index>". `aet_w_pad` fills
// the bank with them up to `count` scenes; `aet_w_place` puts a scene at `index`, padding
// before it.
AetWScene aet_w_unused_scene(size_t index);
void aet_w_pad(std::vector<AetWScene>& scenes, size_t count);
void aet_w_place(std::vector<AetWScene>& scenes, size_t index, AetWScene scene);

// A layer showing a 16 x 16 picture stretched over (x, y, w, h), for the demo art.
AetWLayer aet_w_rect(const std::string& name, int pic, float x, float y, float w, float h);

// A text node: an unscaled 16 x 16 layer of picture `pic` at (x, y), its top left, so the
// text takes only its parents' scale. The picture needs a source (the layout never reaches
// the callback of a picture without one); a clear cell shows nothing where no text is bound.
// `font` as the font table spells it (lower case); `cell` the text's cell in layout units.
AetWLayer aet_w_text(const std::string& name, int pic, float x, float y, float cell, uint32_t colour = 0xFFFFFFFFu,
                     const char* align = "LT", const char* font = "rodinbu");
// The layers with node parameters moved in front of the others, keeping their orders and
// renumbering parents: a composition draws its last layer first, so they land on top.
std::vector<AetWLayer> aet_w_texts_first(std::vector<AetWLayer> layers);

// A demo screen built one named composition at a time under one root, with its touch
// regions gathered into a "region" composition; 320 x 240 unless told (a screen of the
// sub-monitor or the main monitor is 1024 x 600). A composition's text nodes are put in
// front of its pictures.
struct AetWSceneBuilder {
    AetWScene scene;
    AetWComp root, regions;
    std::vector<AetWMarker> markers;  // given to every composition unless a call names its own
    explicit AetWSceneBuilder(std::vector<AetWMarker> default_markers) : markers(std::move(default_markers)) {}
    void comp(const std::string& name, std::vector<AetWLayer> layers);
    void comp(const std::string& name, std::vector<AetWLayer> layers, std::vector<AetWMarker> own_markers);
    void region(AetWLayer rect) { regions.layers.push_back(std::move(rect)); }
    AetWScene done(const std::string& name, std::vector<AetWPicture> pictures, int32_t width = 320,
                   int32_t height = 240);
};
// Stretches a scene drawn on a smaller design onto a screen: every layer's place by (sx, sy),
// picture layers' sizes with it; nodes (a text node, or a layer named "..._DM") and
// composition instances only move (what a node's callback draws keeps its size). The scene's size becomes width x height.
void aet_w_stretch(AetWScene& scene, float sx, float sy, int32_t width, int32_t height);
void aet_w_stretch_layer(AetWLayer& layer, float sx, float sy);
// The demo bank: a title scene with an animated node tree over the demo sprites.
std::vector<AetWScene> aet_demo_scenes();
