#include "card/cardfile.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "platform/paths.h"

bool card_file_save(const CardFile& c, const std::string& path) {
    if (c.blocks.empty() || c.blocks.size() > 2) return false;
    std::vector<uint8_t> image(12 + c.blocks.size() * CARD_IMAGE_SIZE);
    bytes::put_u32le(image.data(), c.card_id);
    bytes::put_u32le(image.data() + 4, c.serial);
    bytes::put_u32le(image.data() + 8, uint32_t(c.blocks.size()));
    for (size_t i = 0; i < c.blocks.size(); ++i)
        std::memcpy(image.data() + 12 + i * CARD_IMAGE_SIZE, c.blocks[i].b, CARD_IMAGE_SIZE);
    return plat_write_file_atomic(path, image.data(), image.size());
}

bool card_file_load(CardFile& c, const std::string& path) {
    c = CardFile();
    FILE* f = plat_fopen_regular(path, "rb");
    if (!f) return false;
    uint8_t head[12];
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    uint32_t n = ok ? bytes::get_u32le(head + 8) : 0;
    ok = ok && n >= 1 && n <= 2;
    if (ok) {
        c.card_id = bytes::get_u32le(head);
        c.serial = bytes::get_u32le(head + 4);
        c.blocks.resize(n);
        for (CardImage& b : c.blocks) ok = ok && std::fread(b.b, 1, sizeof b.b, f) == sizeof b.b;
        ok = ok && std::fgetc(f) == EOF;   // nothing after the blocks
    }
    std::fclose(f);
    if (!ok) c = CardFile();
    return ok;
}

CardImage card_image_valid(uint32_t card_id, const char* name, uint32_t condition) {
    CardRecord rec;
    card_rec_set_u32(rec, cardofs::CARD_ID, card_id);
    card_rec_set_u32(rec, cardofs::CONDITION, condition);
    card_record_set_name(rec, name);
    card_seal(rec, false, false);
    CardImage img;
    card_image_build(rec, img);
    return img;
}
