// Entry notices and the player-name check.
#include "screens/entry/entry_notice.h"

#include <cstring>

#include "base/log.h"
#include "netservice/ngword.h"
#include "ui2d/txt.h"
#include "screens/screens_env.h"
#include "ui2d/aet_obj.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"

const char* const kEntryMakerTag = "【ザーン】";

namespace {

struct ServerMessage {
    int number = 0;
    std::string text;
};
ServerMessage g_server_message;

// Indexed by notice code, so a text's place is its number. Code 0 is an empty string, not null,
// and therefore counts as a valid notice that prints nothing.
const char* const kNotices[ENTRY_NOTICE_LAST + 1] = {
    "",
    "認識できないカードが挿入されています。",
    "更新済みの旧カードは使用できません。",
    "このカードは使用できません。",
    "カードの残り使用回数が０になりました。\n新規カードと２枚重ねて挿入し「カード更新」を行ってください。",
    "カードの読み込みに失敗しました。\n（カードを正しい方向に挿入しているか確認してください）",
    "フォーマットバージョンが違うカードです。",
    "カードデータが壊れています。",
    "カードの組み合わせが正しくありません。",
    "このカードは前回正常に終了していません。\n正常に終了しないと、クラスポイント(CP)やミッション時間に\nペナルティが科せられる場合があります。",
    "入力されたプレイヤー名は、\nランキングやゲームプレイ等の表示のため\n公開される事があります。",
    "現在のプレイヤー名は、使用できなくなりました。\nゲームをプレイするには、プレイヤー名の変更が必要になります。\n今すぐプレイヤー名の入力を行いますか？",
    "カードの書き込みに失敗しました。\nカードは復旧できる場合があります。スタッフをお呼びください。",
    "Orvixへの登録申請を取り消せませんでした。\n再度、登録申請の取り消し手続きを行ってください。",
    "カードの再発行手続きを行えませんでした。\n再度、再発行手続きを行ってください。",
    "カードの再発行申請を取り消せませんでした。\n再度、再発行申請の取り消し手続きを行ってください。",
    "データの通信に失敗しました。",
    "このカードは再発行の申請がなされていますが、\n新規カードではないので再発行は行えません。",
    "カードデータから不具合が検出されたため修正致しました。\n詳しくはザーン ＫＵユーザーサポートまでお問い合わせください。",
    "クラス昇格に必要なＣＰが変更されました。\n所持しているＣＰが調整される場合があります。",
    "被弾方向表示チップを廃止し、基本機能に変更しました。\n大破防止チップを大破抑制チップに変更しました。\n一部のチップを初期支給品に変更しました。\nカスタマイズモードにて装備をご確認ください。",
};

// Black with the current colour's alpha, 16 x 16, at the context's priority and place.
struct TextScope {
    // Pairs entry_text_begin with entry_text_end, so the pushed priority is taken back on
    // whichever return leaves the callback.
    explicit TextScope(const SprDraw* ctx) { entry_text_begin(ctx, 16); }
    ~TextScope() { entry_text_end(); }
};
// Replaces the colour and keeps the alpha byte, so text fades with its window: 0x80FFFFFF with
// 0xFF0000 becomes 0x80FF0000. The argument must leave its top byte zero, because it is ORed in.
void set_colour(uint32_t rgb) { txt_set_color((txt_get_color() & 0xFF000000u) | rgb); }

}  // namespace

void entry_text_begin(const SprDraw* box, float size) {
    // The node's own font, and its place as the sprite's (a window drawn on the sub-monitor
    // carries its place in the matrix, not in the position).
    const AetNode* n = aet_current_node();
    // Font 10 is used when there is no current node or the node's font is negative.
    txt_reset(n && n->params.font >= 0 ? n->params.font : 10);
    spr_text_from_record(box);
    // Pushed here and popped in entry_text_end, so each call needs its matching end. The box is
    // read without a test and must not be null.
    txt_push_priority(box->priority);
    txt_set_size(size, size);
}
void entry_text_end() { txt_pop_priority(); }

const char* entry_notice_text(int32_t code) { return code >= 0 && code <= ENTRY_NOTICE_LAST ? kNotices[code] : nullptr; }

bool entry_txt_print(const char* text, const SprDraw* ctx) {
    // Tested before the scope is made, since its constructor reads the context.
    if (!text || !ctx) return false;
    TextScope scope(ctx);
    set_colour(0);
    // The text goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    txt_printf("%s", text);
    return true;
}

bool entry_txt_notice(const SprDraw* ctx, int32_t code) {
    const char* text = entry_notice_text(code);
    if (!text) return false;
    return entry_txt_print(text, ctx);
}

bool entry_txt_plain(const SprDraw* ctx, const char* text) { return entry_txt_print(text, ctx); }

void entry_server_message_set(int number, const char* text) {
    // Number and text are set together; the number alone decides whether there is a message. Null
    // text is stored as empty.
    g_server_message.number = number;
    g_server_message.text = text ? text : "";
}

int entry_server_message(std::string& text) {
    text = g_server_message.text;
    return g_server_message.number;
}

bool entry_txt_server_message(const SprDraw* ctx) {
    std::string message;
    const int number = entry_server_message(message);
    // Nothing to print still counts as success.
    if (number == 0 || !ctx) return true;
    // The message comes from the server: at most 396 bytes of it are used, cut at a
    // character boundary.
    size_t n = std::min(message.size(), size_t(ENTRY_SERVER_MESSAGE_MAX));
    while (n > 0 && n < message.size() && (uint8_t(message[n]) & 0xC0) == 0x80) --n;
    // The cut steps back over UTF-8 continuation bytes. If a three-byte character starts at byte
    // 395, byte 396 is a continuation, so n drops from 396 to 395 and the whole character is left
    // out.
    message.resize(n);
    message = message.c_str();  // nothing after an embedded terminator
    char expanded[1024];
    // When the codes cannot be expanded the message is printed as it came. strncpy adds no
    // terminator to a text that fills its limit, hence the explicit one.
    if (txt_expand_codes(message.c_str(), expanded, int(sizeof expanded)) != 0) {
        std::strncpy(expanded, message.c_str(), sizeof expanded - 1);
        expanded[sizeof expanded - 1] = 0;
    }
    TextScope scope(ctx);
    set_colour(0);
    txt_printf("%s", expanded);
    return true;
}

bool entry_txt_version_up(const SprDraw* ctx) {
    if (!ctx) return true;
    TextScope scope(ctx);
    set_colour(0);
    txt_printf("%s", "最新バージョンへカードデータを引き継いでもよろしいですか？\n");
    txt_printf("%s", "\n");
    // The warning and all that follows it stay red; the colour is not set back here.
    set_colour(0xFF0000);
    txt_printf("%s", "！！注意！！\n");
    txt_printf("%s", "旧バージョンではカードが使用できなくなりますのでご注意ください。\n");
    txt_printf("%s", "\n");
    return true;
}

bool entry_txt_list(const SprDraw* ctx, int kind, const char* lines) {
    if (!ctx) return true;
    TextScope scope(ctx);
    set_colour(0);
    if (kind == 4) {
        txt_printf("%s", "照準補正装置系統が廃止となりました。\n");
        txt_printf("%s", "購入時に使用した素材を付与します。\n");
    } else if (kind == 5) {
        txt_printf("%s", "支給対象となった装備を既に所持しているため、\n");
        txt_printf("%s", "購入時に使用した素材を付与します。\n");
    } else {
        // Any kind other than 4 and 5 gets the grant's head.
        txt_printf("%s", "初期装備、獲得条件を満たした支給装備を未所持のため、\n");
        txt_printf("%s", "下記の武器・機体パーツを付与します。\n");
    }
    if (kind == 4 || kind == 5) {
        set_colour(0xFF0000);
        txt_printf("%s", "※所持数が上限に達している素材は、加算されません。\n");
        // Back to black, so that the list below does not inherit the red of the cap line.
        set_colour(0);
    }
    txt_printf("%s", "\n");
    // With null lines the head is printed alone.
    if (lines) txt_printf("%s", lines);
    return true;
}

// The user value is an address that is read when the callback prints, so the text has to live as
// long as its window does.
void entry_txt_aim_refund(SprDraw* box, uintptr_t lines) { entry_txt_list(box, 4, reinterpret_cast<const char*>(lines)); }
void entry_txt_owned_refund(SprDraw* box, uintptr_t lines) { entry_txt_list(box, 5, reinterpret_cast<const char*>(lines)); }
void entry_txt_grant(SprDraw* box, uintptr_t lines) { entry_txt_list(box, 6, reinterpret_cast<const char*>(lines)); }

// Taking the low 32 bits first brings a negative code back as negative, and entry_notice_text then
// refuses it.
void entry_popup_notice(SprDraw* box, uintptr_t code) { entry_txt_notice(box, int32_t(uint32_t(code))); }
void entry_popup_plain(SprDraw* box, uintptr_t text) { entry_txt_plain(box, reinterpret_cast<const char*>(text)); }
void entry_popup_server_message(SprDraw* box, uintptr_t) { entry_txt_server_message(box); }
void entry_popup_version_up(SprDraw* box, uintptr_t) { entry_txt_version_up(box); }

// ---- Names.
std::string entry_name_check(std::string* accepted_tag_out, const char* name) {
    // Cleared before any return, so a filled string afterwards means that the tag was accepted.
    if (accepted_tag_out) accepted_tag_out->clear();
    if (!name) return "";
    int32_t span[2] = {0, 0};
    const std::string word = ngword_find(name, span);
    if (word.empty()) return "";
    const std::string tag = ngword_normalize_text(kEntryMakerTag);
    const size_t len = std::strlen(name);
    // Both sides are compared in normalised form. The tag must start at byte 0 and end inside the
    // name; found later, it is returned as the offending word.
    if (ngword_normalize_text(word.c_str()) == tag && span[0] == 0 && span[1] > 0 && size_t(span[1]) <= len) {
        if (accepted_tag_out) *accepted_tag_out = tag;
        // span[1] is the byte just after the tag, 15 for five characters of three bytes. The rest
        // gets a plain search with no second exception for the tag.
        return ngword_find(name + span[1], nullptr);
    }
    return word;
}

bool entry_name_has_ng_word(const char* name) { return !entry_name_check(nullptr, name).empty(); }

std::string entry_name_check_typed(const char* name) {
    std::string tag;
    std::string word = entry_name_check(&tag, name);
    // A tag that was accepted with a good rest is turned into a refusal here. A bad word after the
    // tag is returned as itself.
    if (word.empty() && !tag.empty()) return kEntryMakerTag;
    return word;
}

std::string entry_mask_ng_word(const char* name) {
    if (!name) return "";
    const std::string text = name;
    int32_t span[2] = {0, 0};
    const std::string word = ngword_find(name, span);
    if (word.empty()) return text;
    if (span[0] < 0 || span[1] <= span[0] || size_t(span[1]) > text.size()) {
        // The word could not be placed in the text: nothing of it is shown.
        log_print(11, "entry: NG word not placed in a name; the whole name is masked\n");
        std::string all;
        for (size_t i = 0, n = ngword_utf16(name).size(); i < n; ++i) all += "＊";
        return all;
    }
    // The span counts bytes but the marks count UTF-16 units: for "AB", a word of three kana and
    // "C" the span is 2 to 11, nine bytes, and the result is "AB＊＊＊C".
    const std::string piece = text.substr(size_t(span[0]), size_t(span[1] - span[0]));
    std::string out = text.substr(0, size_t(span[0]));
    for (size_t i = 0, n = ngword_utf16(piece.c_str()).size(); i < n; ++i) out += "＊";
    out += text.substr(size_t(span[1]));
    return out;
}
