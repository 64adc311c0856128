/*
 * Fits the page to the debrief, draws it with its cards listed, places the buttons and marks it.
 */
#include "web/debrief.h"

#include "web/page.h"
#include "web/web_stage.h"

void ShowPageDebrief(WebStage& stage, const CardOrderArray& cardOrder) {
    stage.FitTo(debrief::kExtent);
    DrawDebrief(stage, cardOrder, PageListCard);
    PagePlaceEnd(debrief::ButtonsTop());
    PageTrace("debrief", 0);
}
