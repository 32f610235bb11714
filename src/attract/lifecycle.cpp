// The battle's attract tasks.
#include "attract/lifecycle.h"

#include "attract/as_bossbg.h"
#include "attract/as_caption.h"
#include "attract/as_result.h"
#include "attract/as_sortie.h"
#include "arms/atob.h"
#include "attract/autoscene.h"
#include "attract/hint.h"

void attract_battle_tasks_open() {
    battle_end_install_parts();
    caption_install_parts();
    bossbg_install_parts();
    sortie_install_parts();
    autoscene_create_task();
    atob_open();
    // The battle's hint task, once a battle (closed with the battle's other tasks).
    if (!hint_work()) hint_task_open();
}
