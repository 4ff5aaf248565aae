/* A library that loads but grants nothing: it has no GIVELEVEL. */
__attribute__((visibility("default"))) int OTHERLEVEL(void) {
    return 100;
}
