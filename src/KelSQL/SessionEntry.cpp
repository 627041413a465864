#include "KelSQL/SessionEntry.h"

#include "KelSQL/ExitCodes.h"
#include "KelSQL/KelSQL.h"

int runSession(KelSQL& /*app*/) {
    return ExitSuccess;
}
