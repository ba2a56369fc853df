// Least bodies of the PSD, Targa, float map, Radiance and older native readers and writers
// until their own files land (docs/seams.md): every file of these types counts as failed and
// nothing is written.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

int32_t cQvl_Import::ReadPsd() {
    return 0;
}
int32_t cQvl_Import::ReadTarga() {
    return 0;
}
int32_t cQvl_Import::ReadPfm() {
    return 0;
}
int32_t cQvl_Import::ReadRadiance() {
    return 0;
}
int32_t cQvl_Import::ReadOldNative() {
    return 0;
}
int32_t cQvl_Export::WritePsd() {
    return 0;
}
int32_t cQvl_Export::WriteTarga() {
    return 0;
}
int32_t cQvl_Export::WritePfm() {
    return 0;
}
int32_t cQvl_Export::WriteRadiance() {
    return 0;
}
