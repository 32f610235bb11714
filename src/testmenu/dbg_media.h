// The sound test's state and step, driven directly by the tests.
#pragma once
#include <cstdint>
#include <vector>

struct PadState;
struct SoundRequest;
struct MsgLine;

constexpr int SOUND_TEST_CUES = 2164;
constexpr int SOUND_TEST_VOICES = 17342;

struct SoundTestWork {
    int32_t mode = 0;  // 0 select, 1 music, 2 cue, 3 voice, 4 leave
    int32_t cursor = 0;
    int32_t step = 0;  // 0 enter, 1 running, 2 leaving
    // music
    int32_t track = 0;
    int32_t shuffle = -1;
    std::vector<int> order;
    // cue
    int32_t cue_index = 0;
    int32_t cue = 0;
    float volume = 1.f;
    int32_t level = 0;
    float pan_lr = 0, pan_fb = 0, balance_front = 0, balance_rear = 0;
    SoundRequest* request = nullptr;
    // voice
    int32_t voice_index = 0;
    uint8_t english = 0;
    int32_t pitch = 0;
};

int32_t sound_test_cue_id(int index);    // -1 outside 0..2163
int32_t sound_test_voice_id(int index);  // clamped to the list
void snd_test_step(SoundTestWork& w, const PadState& pad, bool exit_request);

// The message test: a character's message set stepped through line by line.
constexpr int MESSAGE_TEST_CHARAS = 36;
struct MessageTestWork {
    int32_t chara = -1;  // -1 until the first list is built
    std::vector<const MsgLine*> list;
    int32_t index = 0;
    uint32_t code = 0;
    uint8_t english = 0;
    int32_t voice = 0;
};
void msg_test_step(MessageTestWork& w, const PadState& pad);
