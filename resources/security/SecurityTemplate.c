/* The security library a web's author hands to readers: it grants the level
 * the maker wrote into it, to the webs of the owner it was made for. The
 * maker patches the two fields in the file; their start values mark them so
 * the build can find where the linker put them. */

#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

/* Owner number, then granted level. Volatile: the file's bytes, not the
 * values seen here, are what counts. */
static volatile int32_t fields[2] = {0x7A3C91E5, 0x1D6B48F2};

EXPORT void GIVELEVEL(int32_t number, int32_t *level) {
    /* A reader of another owner's web is refused from now on, for as long
     * as this copy stays loaded. */
    if (number != fields[0]) fields[1] = -1;
    *level = fields[1];
}
