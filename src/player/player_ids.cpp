// Id resolution: which record, team and relation an id names.
#include "player/player.h"
#include "player/player_work.h"

// A player's own index passes through; -2 and -3 fall back to record 0 when the local index is out
// of range, while the master ids -4 to -6 give -1, so test the sign before indexing.
int resolve_player_index(PlayerId id, const PlayerIdContext& ctx) {
    if (id >= 0 && id < kPlayerCount) return id;
    if (id == -2 || id == -3) return (ctx.local_index >= 0 && ctx.local_index < kPlayerCount) ? ctx.local_index : 0;
    if (id == -4 || id == -5 || id == -6)
        return (ctx.master_index >= 0 && ctx.master_index < kPlayerCount) ? ctx.master_index : -1;
    return -1;
}

// -32 is slot 0 and -63 slot 31.
int enemy_slot_of_id(PlayerId id) { return (id >= -63 && id <= -32) ? -32 - id : -1; }

int resolve_player_team(PlayerId id, const PlayerIdContext& ctx, const PlayerWork* records,
                        int (*enemy_team)(PlayerId)) {
    // These ids name a side outright and must be caught first: -5 and -6 would otherwise resolve
    // to the master's record and give its team.
    switch (id) {
    case -5:
    case -11:
        return 0;
    case -6:
    case -12:
        return 1;
    default:
        break;
    }
    if (id == -10 || enemy_slot_of_id(id) >= 0) return enemy_team ? enemy_team(id) : -1;
    const int i = resolve_player_index(id, ctx);
    if (i < 0 || !records) return -1;
    return records[i].team;
}

bool resolve_same_team(PlayerId a, PlayerId b, const PlayerIdContext& ctx, const PlayerWork* records,
                       int (*enemy_team)(PlayerId)) {
    // Solo compares robots, not teams: -2 matches the local player's own index, and enemy ids,
    // which resolve to -1, match nothing.
    if (ctx.battle_kind == kBattleKindSolo) {
        const int ia = resolve_player_index(a, ctx);
        return ia >= 0 && ia == resolve_player_index(b, ctx);
    }
    const int ta = resolve_player_team(a, ctx, records, enemy_team);
    // Two unresolved ids both give -1 and must not count as one team.
    return ta >= 0 && ta == resolve_player_team(b, ctx, records, enemy_team);
}

bool resolve_other_team(PlayerId a, PlayerId b, const PlayerIdContext& ctx, const PlayerWork* records,
                        int (*enemy_team)(PlayerId)) {
    if (ctx.battle_kind == kBattleKindSolo) {
        const int ia = resolve_player_index(a, ctx), ib = resolve_player_index(b, ctx);
        return ia >= 0 && ib >= 0 && ia != ib;
    }
    const int ta = resolve_player_team(a, ctx, records, enemy_team);
    const int tb = resolve_player_team(b, ctx, records, enemy_team);
    // Not the negation of resolve_same_team: an unresolved id is neither.
    return (ta == 0 || ta == 1) && (tb == 0 || tb == 1) && ta != tb;
}
