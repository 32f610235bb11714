// The help pages of both tutorials: basic controls 0..145, game rules 146..249. Rows with
// text bring the "next" button in; rows without text only move the panel's animation on. The
// compositions name our own layouts of bank 5 (layouts 1 and 4).
#include "attract/tutorial_help.h"
#include "attract/tutorial_script.h"
#include "core/frametiming.h"

namespace {

// Supplies the 250-row help page table and two queries on it: whether a page has text, and how
// many frames it lasts. The Japanese text sits in arrays of static lifetime; PageTable's
// constructor points rows at them, then adds composition names and chapter numbers. The table is
// built on the first call that needs it and stays unchanged, so its pointer can be handed to
// tutorial_help_set_pages and kept. Row indices are the page numbers the tutorial scripts use, so
// moving a row means changing the scripts too.
const char* const kL0[] = {"ここでは基本操作について訓練します。\n", "項目ごとに訓練目標をクリアしてください。"};
const char* const kL3[] = {"「STEEL HARROW」では、戦闘ロボット\n", "「ヴァルグ・ストライダー」を操作して敵を撃破します。"};
const char* const kL5[] = {"あなたの機体は画面手前に表示されています。"};
const char* const kL8[] = {"視点の移動は、Rグリップで行います。"};
const char* const kL11[] = {"Rグリップを左右に動かすと旋回、\n", "前後に動かすと上下に視点移動します。"};
const char* const kL17[] = {"機体の移動は、Lグリップで行います。"};
const char* const kL20[] = {"ムーブスティックを傾けると、\n", "前後左右に歩行します。"};
const char* const kL26[] = {"ダッシュボタンを押している間、\n", "高速のダッシュ移動をします。"};
const char* const kL29[] = {"ダッシュ移動は目的地まで素早く移動したり、\n", "敵の攻撃を避けるときに有効です。"};
const char* const kL33[] = {"ダッシュ移動を行うと、\n", "ブーストゲージを消費します。"};
const char* const kL35[] = {"ゲージがなくなると「ブースト切れ」状態になり\n", "一時的にダッシュができなくなります。"};
const char* const kL37[] = {"ブーストゲージは、時間とともに回復します。\n", "ゲージの残量に注意してください。"};
const char* const kL40[] = {"ジャンプボタンでジャンプします。\n", "ボタンを長く押すとより高くジャンプできます。"};
const char* const kL43[] = {"さらに降下中にボタンを押すと、\n", "落下速度をおさえることができます。"};
const char* const kL46[] = {"ジャンプを行うとブーストゲージを消費します。\n", "ゲージの残量には注意してください。"};
const char* const kL51[] = {"敵への攻撃にはAボタンを使用します。"};
const char* const kL54[] = {"銃で攻撃すると、弾丸は照準に向かって飛びます。\n", "照準の移動はRグリップで行います。"};
const char* const kL58[] = {"武器を使用すると、\n", "マガジン内の弾数を消費します。"};
const char* const kL60[] = {"マガジン内の残り弾数は、\n", "照準の下に表示されています。"};
const char* const kL62[] = {"マガジン内の弾数が0になると\n", "自動的に予備の弾薬のリロードが行われます。"};
// Tells the player that two quick presses of the C button reload at any time. Control hints like
// this are fixed text, so a change of the button assignment has to be made here as well.
const char* const kL64[] = {"またCボタンをすばやく2回押すことで、\n", "消費した弾丸をいつでもリロードができます。"};
const char* const kL67[] = {"武器ごとの残り弾数は、\n", "画面右下の武器情報に表示されています。"};
const char* const kL71[] = {"敵に攻撃が命中すると、\n", "照準に緑色のヒット表示が出ます。"};
const char* const kL73[] = {"頭部に命中するとクリティカルショットとなり、\n", "紫色のヒット表示がでます。"};
const char* const kL75[] = {"クリティカルショットは威力の高い攻撃です。\n", "敵を攻撃するときは積極的に狙ってみてください。"};
const char* const kL79[] = {"自機の耐久力は画面左下に表示されています。\n", "敵の攻撃を受けると、減少していきます。"};
const char* const kL81[] = {"A-SHDにエネルギー残量がある場合、\n", "自機の耐久力の代わりにエネルギーが減少します。"};
const char* const kL83[] = {"耐久力がなくなると、機体が破壊されてしまいます。\n", "残り耐久力に注意してください。"};
const char* const kL85[] = {"また、画面に攻撃してきた敵の方向が表示されます。\n", "敵の位置を知るのに利用しましょう。"};
const char* const kL88[] = {"近くの敵には、コンテナが表示されます。\n", "コンテナは敵と味方の区別に有効です。"};
const char* const kL90[] = {"さらに敵に近づくと、\n", "近距離ロックアイコンが表示されます。"};
const char* const kL92[] = {"近距離ロックアイコンが出ている状態で\n", "Bボタンを押すと、その敵をロックします。"};
const char* const kL95[] = {"近距離ロックすると、敵を画面内に捉えつづけます。"};
const char* const kL99[] = {"もう一度ボタンを押すとロックが解除されます。"};
const char* const kL103[] = {"Cボタンを押すと、\n", "武器選択メニューを表示します。"};
const char* const kL106[] = {"Cボタンを押したままRグリップを\n", "動かすとカーソルが移動します。"};
const char* const kL109[] = {"ボタンを離すと、\n", "カーソル位置の武器に切り替わります。\n"};
const char* const kL111[] = {"選択中の武器については\n", "画面右下の武器情報を見てください。"};
const char* const kL113[] = {"最初に使用できる武器は\n", "「主武器」「副武器」の２種類のみです。"};
// Says that up to four weapon types become usable as the game goes on, after the two named in
// kL113. These numbers are plain text and follow no constant.
const char* const kL115[] = {"ゲームを進めると、\n", "同時に４種類まで武器を使えるようになります。"};
const char* const kL120[] = {"アクションボタンで\n", "しゃがみ姿勢をとります。"};
const char* const kL123[] = {"しゃがみ中は移動速度が遅くなりますが、\n", "射撃精度がアップします。"};
const char* const kL125[] = {"しゃがみ中にもう一度ボタンを押すと\n", "立ち上がります。"};
const char* const kL129[] = {"フィールド上には、\n", "搭乗することで利用できる施設があります。"};
const char* const kL131[] = {"施設に近づいてアクションボタンを押すと搭乗し、\n", "もう一度ボタンを押すと降りることができます。"};
const char* const kL134[] = {"搭乗できる施設には、\n", "遠くの地点まで機体を射出する「カタパルト」"};
const char* const kL136[] = {"強力な弾丸を発射する「ガン・ターレット」と\n", "ワイヤーを利用して移動する「リフト」"};
const char* const kL138[] = {"機体の修理と弾薬の補給を行う「リペアポッド」\n", "など様々な種類があります。"};
const char* const kL140[] = {"また、大型兵器「ホバーキャリア」にも\n", "施設と同じ操作で搭乗できます。"};
const char* const kL144[] = {"お疲れさまでした。\n", "以上で基本操作のチュートリアルを終了します。"};
// Page 146 begins the game rules. help_panel_layout switches to 0x50004 from this page, so
// compositions named for rows from here on must exist in that layout.
const char* const kL146[] = {"ゲームルールやチーム連携の訓練をします。\n", "項目ごとに訓練目標をクリアしてください。"};
const char* const kL149[] = {"「STEEL HARROW」では、\n", "ふたつのチームに分れてバトルを行います。"};
const char* const kL151[] = {"バトル中、各プレイヤーについての情報は\n", "ヴァルグの上に表示されます。"};
const char* const kL153[] = {"それぞれプレイヤーの名前、兵装、\n", "機体の残り耐久力を表しています。"};
const char* const kL155[] = {"味方チームのプレイヤー名は青く、\n", "敵チームのプレイヤー名は赤く表示されます。"};
const char* const kL157[] = {"味方を攻撃してもダメージはありませんが、\n", "過度の攻撃ではスコアがマイナスされます。"};
const char* const kL159[] = {"バトル中、敵と味方の区別は非常に重要です。\n", "プレイヤー情報には注意してください。"};
const char* const kL164[] = {"バトルでは、敵チームの「コア」と呼ばれる\n", "エネルギー体を破壊することが目的となります。"};
const char* const kL166[] = {"コアは両チームの拠点「ベース」の内部にあり、\n", "破壊するには敵ベースに侵入する必要があります。"};
// Pages 168 and 169 lie outside chapter 2's page ranges, 163..167 and 170..181. The rules
// tutorial's camera detour opens 168 itself while the camera looks at the core, then shows 169.
const char* const kL168[] = {"ベース内部にある、緑色の球体がコアです。\n", "コアを攻撃するとダメージを与えることができます。"};
const char* const kL170[] = {"コアの残り耐久値は、\n", "画面左上のコアゲージで確認できます。"};
const char* const kL172[] = {"味方コアの耐久値は青、\n", "敵コアの耐久値は赤で表示されています。"};
const char* const kL174[] = {"どちらかのチームのコアが破壊されると\n", "バトルは終了になります。"};
const char* const kL176[] = {"バトル中はコアゲージに注意して、\n", "味方コアが破壊されないようにしましょう。"};
const char* const kL178[] = {"コアゲージの左には、\n", "バトルの残り時間が表示されています。"};
const char* const kL180[] = {"残り時間終了までにコアが破壊されなかった場合、\n", "コアの耐久値が多いチームの勝利となります。"};
const char* const kL183[] = {"フィールド上には、コアのほかにも\n", "「プラント」と呼ばれる施設があります。"};
const char* const kL185[] = {"プラントは新たな出撃地点となるほか、\n", "近くのリペアポッドを利用できるようにします。"};
const char* const kL187[] = {"また、コアやプラントから一定距離以内にいる場合には\n", "A-SHDのエネルギーが回復します。"};
const char* const kL189[] = {"ただし、プラントを機能させるには\n", "味方チームが「占拠」することが必要です。"};
const char* const kL191[] = {"プラントに近づくと「占拠ゲージ」が表示され、\n", "ゲージが灰色から青へ少しずつ変化していきます。"};
const char* const kL193[] = {"ゲージをすべて青くすれば占拠が完了し、\n", "プラントの機能が使えるようになります。"};
const char* const kL195[] = {"敵に占拠されたプラントは赤く表示されますが、\n", "近づけば再び占拠することができます。"};
const char* const kL198[] = {"バトル中、「エリア移動」を使えば\n", "離れた場所に瞬時に移動することができます。"};
const char* const kL200[] = {"エリア移動ボタンをタッチすると、\n", "移動先の選択画面となります。"};
const char* const kL202[] = {"選択できるのは「味方チームのベース」と、\n", "「占拠しているプラント」です。"};
const char* const kL204[] = {"味方コアが敵の攻撃を受けたときは、\n", "ただちにベースに駆けつけましょう。"};
const char* const kL207[] = {"チャットを使うと、バトル中にほかのプレイヤーに\n", "メッセージを送ることができます。"};
const char* const kL209[] = {"チャットボタンを押すと、\n", "ジャンルの一覧が表示されます。"};
const char* const kL211[] = {"ジャンルを選択すると、\n", "対応するチャットメニューが表示されます。"};
const char* const kL213[] = {"タッチした状態で発信内容を選択し、\n", "指を離すとメッセージを送ることができます。"};
const char* const kL215[] = {"また、メニューから離れた場所で指を離すと\n", "メッセージ発信をキャンセルできます。"};
const char* const kL219[] = {"対象を直接タッチすることで\n", "メッセージを送ることもできます。"};
const char* const kL221[] = {"画面上の機体や施設をタッチすると、\n", "チャットメニューが開きます。"};
const char* const kL223[] = {"表示されたメニューの中から、\n", "発信したいメッセージを選んでください。"};
const char* const kL225[] = {"敵をタッチすることでも\n", "メッセージを発信することができます。"};
// Names the message the player must pick, "enemy found". The chapter showing pages 225..232 has
// goal 16, which succeeds on TUT_EV_SPOTTED, so text and goal have to change together.
const char* const kL227[] = {"メッセージから「敵発見」を選択すると\n", "敵の位置を味方に報告します。"};
const char* const kL229[] = {"報告した敵の現在位置は、\n", "味方全員のマップに表示されます。"};
const char* const kL231[] = {"戦闘を有利に進めるために、\n", "積極的に敵の位置を報告しましょう。"};
const char* const kL234[] = {"最後に、画面をタッチして使用する\n", "ボタンについて説明します。"};
const char* const kL236[] = {"Rグリップ感度の調整や、各種ウィンドウの\n", "表示切り替えに使用します。"};
const char* const kL238[] = {"全てのプレイヤー名やスコアランキングなど、\n", "バトル参加者の情報を見ることができるボタンです。"};
const char* const kL240[] = {"ボタンをタッチするとランキングが表示され、\n", "もう一度タッチすると表示を消すことができます。"};
const char* const kL242[] = {"フィールドを上から見たマップです。\n", "各プレイヤーや施設の位置が表示されています。"};
const char* const kL244[] = {"ズームインボタン、ズームアウトボタンを押すと\n", "表示倍率が変わります。"};
const char* const kL246[] = {"縮小／拡大ボタンをタッチすると、\n", "マップの表示サイズを変えることができます。"};
const char* const kL248[] = {"お疲れさまでした。\n", "以上でゲームルールのチュートリアルを終了します。"};

// Flags 1 and 4 together bring the button in, hold back its loop for one second, sound a cue after
// 40 frames and play the button out after a press. Other fields keep their defaults: no
// composition, chapter -1, no loop, null markers. `lines` is kept as a pointer, so the array must
// outlive the row.
TutorialHelpPage text_row(const char* title, const char* const* lines, int count) {
    TutorialHelpPage r;
    r.title = title;
    r.lines = lines;
    r.line_count = count;
    r.flags = HELP_PAGE_BUTTON_IN | HELP_PAGE_OUT;
    return r;
}

// Rows not named in the constructor keep the empty defaults. These gaps are still pages: with no
// title or lines, tutorial_page_is_control reports them as control pages.
struct PageTable {
    TutorialHelpPage rows[TUTORIAL_HELP_PAGES];
    PageTable() {
        // Text goes in first because text_row's result replaces the whole row. Row 33 gets its
        // text here and "E03" further down; the other way round the composition name would be
        // lost.
        rows[0] = text_row("チュートリアル開始", kL0, 2);
        rows[3] = text_row("自機", kL3, 2);
        // A null title keeps the last heading up: page 5 changes the body while page 3's title
        // callback stays attached.
        rows[5] = text_row(nullptr, kL5, 1);
        rows[8] = text_row("視点", kL8, 1);
        rows[11] = text_row(nullptr, kL11, 2);
        rows[17] = text_row("歩行", kL17, 1);
        rows[20] = text_row(nullptr, kL20, 2);
        rows[26] = text_row("ダッシュ移動", kL26, 2);
        rows[29] = text_row(nullptr, kL29, 2);
        // The first text page after a new composition carries a title, as row 33 does. The old
        // object has been released, and show_page attaches a heading only for a non-null title, so
        // a null one here would leave the new panel without it.
        rows[33] = text_row("ブーストゲージ", kL33, 2);
        rows[35] = text_row(nullptr, kL35, 2);
        rows[37] = text_row(nullptr, kL37, 2);
        rows[40] = text_row("ジャンプ", kL40, 2);
        rows[43] = text_row("降下", kL43, 2);
        rows[46] = text_row("ブーストゲージ", kL46, 2);
        rows[51] = text_row("攻撃", kL51, 1);
        rows[54] = text_row(nullptr, kL54, 2);
        rows[58] = text_row("弾数とリロード", kL58, 2);
        rows[60] = text_row(nullptr, kL60, 2);
        rows[62] = text_row(nullptr, kL62, 2);
        rows[64] = text_row(nullptr, kL64, 2);
        rows[67] = text_row(nullptr, kL67, 2);
        rows[71] = text_row("ヒット表示", kL71, 2);
        rows[73] = text_row(nullptr, kL73, 2);
        rows[75] = text_row(nullptr, kL75, 2);
        rows[79] = text_row("耐久力", kL79, 2);
        rows[81] = text_row(nullptr, kL81, 2);
        rows[83] = text_row(nullptr, kL83, 2);
        rows[85] = text_row("ダメージ方向の表示", kL85, 2);
        rows[88] = text_row("コンテナ", kL88, 2);
        rows[90] = text_row("近距離ロック／解除", kL90, 2);
        rows[92] = text_row(nullptr, kL92, 2);
        rows[95] = text_row(nullptr, kL95, 1);
        // Repeats the title of row 90 because "H02", "HN01" and "H03" replace the panel in
        // between.
        rows[99] = text_row("近距離ロック／解除", kL99, 1);
        rows[103] = text_row("武器選択メニュー", kL103, 2);
        rows[106] = text_row(nullptr, kL106, 2);
        rows[109] = text_row(nullptr, kL109, 2);
        rows[111] = text_row("装備武器の情報", kL111, 2);
        rows[113] = text_row(nullptr, kL113, 2);
        rows[115] = text_row(nullptr, kL115, 2);
        rows[120] = text_row("しゃがみ姿勢", kL120, 2);
        rows[123] = text_row(nullptr, kL123, 2);
        rows[125] = text_row(nullptr, kL125, 2);
        rows[129] = text_row("施設・大型兵器への搭乗", kL129, 2);
        rows[131] = text_row(nullptr, kL131, 2);
        rows[134] = text_row(nullptr, kL134, 2);
        rows[136] = text_row(nullptr, kL136, 2);
        rows[138] = text_row(nullptr, kL138, 2);
        rows[140] = text_row(nullptr, kL140, 2);
        rows[144] = text_row("チュートリアル終了", kL144, 2);
        rows[146] = text_row("チュートリアル開始", kL146, 2);
        rows[149] = text_row("チームバトル", kL149, 2);
        rows[151] = text_row("プレイヤー情報", kL151, 2);
        rows[153] = text_row(nullptr, kL153, 2);
        rows[155] = text_row("チーム", kL155, 2);
        rows[157] = text_row(nullptr, kL157, 2);
        rows[159] = text_row(nullptr, kL159, 2);
        rows[164] = text_row("コア", kL164, 2);
        rows[166] = text_row(nullptr, kL166, 2);
        rows[168] = text_row("コア", kL168, 2);
        rows[170] = text_row("コアの耐久値", kL170, 2);
        rows[172] = text_row(nullptr, kL172, 2);
        rows[174] = text_row(nullptr, kL174, 2);
        rows[176] = text_row(nullptr, kL176, 2);
        rows[178] = text_row("バトル残り時間", kL178, 2);
        rows[180] = text_row(nullptr, kL180, 2);
        rows[183] = text_row("プラント", kL183, 2);
        rows[185] = text_row(nullptr, kL185, 2);
        rows[187] = text_row(nullptr, kL187, 2);
        rows[189] = text_row(nullptr, kL189, 2);
        rows[191] = text_row("占拠ゲージ", kL191, 2);
        rows[193] = text_row(nullptr, kL193, 2);
        rows[195] = text_row(nullptr, kL195, 2);
        rows[198] = text_row("エリア移動", kL198, 2);
        rows[200] = text_row(nullptr, kL200, 2);
        rows[202] = text_row(nullptr, kL202, 2);
        rows[204] = text_row(nullptr, kL204, 2);
        rows[207] = text_row("コミュニケーション", kL207, 2);
        rows[209] = text_row("チャットボタン", kL209, 2);
        rows[211] = text_row(nullptr, kL211, 2);
        rows[213] = text_row(nullptr, kL213, 2);
        rows[215] = text_row(nullptr, kL215, 2);
        rows[219] = text_row("タッチでのチャット", kL219, 2);
        rows[221] = text_row(nullptr, kL221, 2);
        rows[223] = text_row(nullptr, kL223, 2);
        rows[225] = text_row("タッチでのチャット", kL225, 2);
        rows[227] = text_row("敵発見報告", kL227, 2);
        rows[229] = text_row(nullptr, kL229, 2);
        rows[231] = text_row(nullptr, kL231, 2);
        rows[234] = text_row("タッチボタン", kL234, 2);
        rows[236] = text_row("オプションボタン", kL236, 2);
        rows[238] = text_row("ランキングボタン", kL238, 2);
        rows[240] = text_row(nullptr, kL240, 2);
        rows[242] = text_row("マップ", kL242, 2);
        rows[244] = text_row(nullptr, kL244, 2);
        rows[246] = text_row(nullptr, kL246, 2);
        rows[248] = text_row("チュートリアル終了", kL248, 2);
        // A composition is built by the first update after help_panel_open; help_panel_show_page
        // does not switch it. A page given a name here therefore has to be opened, not merely
        // shown.
        rows[0].comp = "A01";
        rows[2].comp = "B01";
        rows[7].comp = "C01";
        rows[14].comp = "C02";
        rows[15].comp = "CN01";
        rows[16].comp = "D01";
        rows[23].comp = "D02";
        rows[24].comp = "DN01";
        rows[25].comp = "E01";
        rows[31].comp = "E02";
        rows[32].comp = "EN01";
        rows[33].comp = "E03";
        rows[39].comp = "F01";
        rows[48].comp = "F02";
        rows[49].comp = "FN01";
        rows[50].comp = "G01";
        rows[56].comp = "G02";
        rows[57].comp = "GN01";
        rows[58].comp = "G03";
        rows[69].comp = "G04";
        rows[70].comp = "GN02";
        rows[71].comp = "G05";
        rows[77].comp = "G06";
        rows[78].comp = "GN03";
        rows[79].comp = "G07";
        rows[87].comp = "H01";
        rows[97].comp = "H02";
        rows[98].comp = "HN01";
        rows[99].comp = "H03";
        rows[102].comp = "I01";
        rows[117].comp = "I02";
        rows[118].comp = "IN01";
        rows[119].comp = "J01";
        rows[127].comp = "J02";
        rows[128].comp = "JN01";
        rows[129].comp = "J03";
        rows[142].comp = "J04";
        rows[143].comp = "JN02";
        rows[144].comp = "K01";
        // From "L01" on, names are looked up in layout 0x50004; those up to "K01" on row 144 use
        // 0x50001. A name moved across the boundary at page 146 needs its composition in the other
        // layout.
        rows[146].comp = "L01";
        rows[148].comp = "M01";
        rows[161].comp = "M02";
        rows[162].comp = "MN01";
        rows[163].comp = "N01";
        rows[168].comp = "N02";
        rows[170].comp = "N03";
        rows[182].comp = "O01";
        rows[197].comp = "P01";
        rows[206].comp = "Q01";
        rows[217].comp = "Q02";
        rows[218].comp = "QN01";
        rows[219].comp = "Q03";
        rows[225].comp = "Q04";
        rows[233].comp = "R01_vol";
        rows[248].comp = "S01";
        // A positive chapter makes show_page attach the number drawing; the default of -1 leaves
        // it off. Every row numbered here also names a composition, so the number goes onto the
        // panel built for that page.
        rows[2].chapter = 1;
        rows[7].chapter = 2;
        rows[16].chapter = 3;
        rows[25].chapter = 4;
        rows[39].chapter = 5;
        rows[50].chapter = 6;
        rows[87].chapter = 7;
        rows[102].chapter = 8;
        rows[119].chapter = 9;
        // Numbering starts again at 1 for the rules tutorial. These rows are the first pages of
        // its chapters: 163 below is also the first page in the script row of step 460.
        rows[148].chapter = 1;
        rows[163].chapter = 2;
        rows[182].chapter = 3;
        rows[197].chapter = 4;
        rows[206].chapter = 5;
        rows[233].chapter = 6;
    }
};

const PageTable& table() {
    // A function-local static is initialised once, on the first call, so a caller running early in
    // startup also finds it filled.
    static const PageTable t;
    return t;
}

}  // namespace

// Returns no length: the array has TUTORIAL_HELP_PAGES rows, which is the count to install with
// it. The memory stays valid for the rest of the run.
const TutorialHelpPage* tutorial_help_page_table() { return table().rows; }

// Reads this table directly, so pages installed through tutorial_help_set_pages do not change the
// answer. Either a title or lines makes a text page: row 5 has lines alone and gives false, while
// row 2, with just a composition, and page 250 give true.
bool tutorial_page_is_control(int page) {
    if (page < 0 || page >= TUTORIAL_HELP_PAGES) return true;
    const TutorialHelpPage& r = table().rows[page];
    return !r.title && !r.lines;
}

// Pages not listed, including out-of-range numbers and the whole rules half, get 8 seconds. Adding
// 0.5 before truncation rounds to the nearest frame: at 60 frames per second 2.8 s gives 168, 2 s
// gives 120 and 8 s gives 480.
int tutorial_page_frames(int page) {
    float s = 8.0f;
    switch (page) {
    case 8: case 17: case 26: case 40: case 51: case 103: case 120: s = 2.8f; break;
    case 11: case 20: case 43: case 64: case 92: case 106: s = 2.0f; break;
    default: break;
    }
    return int(s * nominal_fps + 0.5f);
}
