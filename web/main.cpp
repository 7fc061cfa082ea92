// The web edition's one entry point: the page names the program to run in this instance.
#include "longprod/longprod.h"
#include "menu/menu.h"
#include "pointprod/pointprod.h"
#include "runtime/platform/web.h"
#include "start/start.h"
#include "timesdrill/timesdrill.h"
#include "worksheets/factsheet.h"
#include "worksheets/prodsheet.h"

int main() {
    rt::runRequestedProgramInPage({
        {"start", start::runStart},
        {"menu", menu::runMenu},
        {"longprod", longprod::runLongprod},
        {"pointprod", pointprod::runPointprod},
        {"timesdrill", timesdrill::runTimesdrill},
        {"factsheet", factsheet::runFactsheet},
        {"prodsheet", prodsheet::runProdsheet},
    });
}
