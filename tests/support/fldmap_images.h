// Field slot 3's surface-map images as the maps read them: sprite bank 20 holding
// "FLD_TEST02_BATTLEAREA" (map A) and "FLD_TEST02_FLDMAP" (map B), 4x4 pixels each, with
// its name dictionary, written under the file layer's first root (`<root>/rom/2d/`).
// Slot 3 covers 2000 units centred on the origin: pixel (i, j) spans x and z in
// [-1000 + 500 i, -500 + 500 i) and [-1000 + 500 j, -500 + 500 j).
#pragma once

struct FldMapImages {
    float a[4][4][4] = {};  // map A, [x][y counted from the bottom][red, green, blue, alpha] in 0..1
    float b[4][4][4] = {};  // map B
};

// Writes the bank and the dictionary, points bank 20 at the file and loads the dictionary;
// false (with a test failure) when a step fails. The maps read it at fldmap_load(3).
bool fldmap_write_images(const FldMapImages& images);
// Writes the images again and loads slot 3's maps from them (releasing the slot's bank
// first), for a test that changes a pixel between cases.
bool fldmap_reload_images(const FldMapImages& images);
