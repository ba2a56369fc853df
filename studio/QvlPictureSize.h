// The picture size commands: Margins, New Picture and Scale Picture. Their dialogs link
// value fields that correct each other while the user types; the validators are pure
// functions of (record, current size W x H, committed field id, how) so that the rules can
// be checked without a window. Every product of sizes, areas and pixel counts is computed in
// 64 bits or doubles: margins reach 100000 and sides 1000000.
#pragma once

#include <cstdint>
#include <vector>

class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// Field ids.
enum : int32_t {
    kQvlMarginLeft = 500,
    kQvlMarginRight = 600,
    kQvlMarginUp = 700,
    kQvlMarginDown = 800,
    kQvlNewName = 1000,
    kQvlNewWidth = 1050,
    kQvlNewHeight = 1100,
    kQvlNewArea = 1150,
    kQvlScaleX = 1000,
    kQvlScaleY = 1050,
    kQvlScaleWidth = 1100,
    kQvlScaleHeight = 1150,
    kQvlScaleArea = 1200,
    kQvlKeepRatioToggle = 2000,
};

// Limits the fields keep silently.
constexpr int32_t kQvlMaxMargin = 100000;
constexpr int32_t kQvlMaxSide = 1000000;
constexpr double kQvlMinArea = 0.000001, kQvlMaxArea = 2000000;
constexpr double kQvlMinPercent = 0.001, kQvlMaxPercent = 100000;

struct QvlMarginsRecord {
    int32_t left = 0, right = 0, up = 0, down = 0;
};
struct QvlNewPictureRecord {
    cKiv_Window* window = nullptr; // field 1000 names the picture
    double area = 0;               // megapixels
    int32_t width = 1024, height = 768;
    int32_t savedWidth = 0, savedHeight = 0, saved = 0; // the size area typing started from
};
struct QvlScalePictureRecord {
    int32_t newWidth = 640, newHeight = 480;
    double xPercent = 100.0, yPercent = 100.0;
    double area = 0.3072;
    int32_t keepRatio = 1;
};

extern QvlMarginsRecord gQvlMarginsRecord;
extern QvlNewPictureRecord gQvlNewPictureRecord;
extern QvlScalePictureRecord gQvlScalePictureRecord;

// The validators: -1 for an id they do not handle, else 1 when the committed field's own
// value changed and 0 when not; `marked` gets every field id they changed.
int32_t QvlValidateMargins(QvlMarginsRecord& r, int32_t W, int32_t H, int32_t id, int32_t how,
                           std::vector<int32_t>* marked);
int32_t QvlValidateNewPicture(QvlNewPictureRecord& r, int32_t W, int32_t H, int32_t id, int32_t how,
                              std::vector<int32_t>* marked);
int32_t QvlValidateScalePicture(QvlScalePictureRecord& r, int32_t W, int32_t H, int32_t id,
                                int32_t how, std::vector<int32_t>* marked);

// The fits check: not more pixels than the picture has (when there is one), else the
// portfolio's memory budget for a picture of that size.
bool QvlSizeFits(int64_t newW, int64_t newH, c_QvlPic* pic);

// Zone callback of the keep-ratio toggle: flips the int its pointer argument binds, then
// commits the x percentage so that the fields follow the new setting.
void QvlKeepRatioToggle(cKiv_Window* window, KivMouseZone* zone);

// The operations (studio/QvlPictureCommandRunner.h).
void QvlMarginsOp(c_QvlPic* pic, void* record);
// Makes a picture with one colour layer, current; no undo step.
void QvlNewPictureOp(c_QvlPic* pic, void* record);
void QvlScalePictureOp(c_QvlPic* pic, void* record);

// The dialogs.
void QvlMarginsDialog(cKiv_Window* window);
void QvlNewPictureDialog(cKiv_Window* window);
void QvlScalePictureDialog(cKiv_Window* window);

// For tests: the records back to their initial values.
void QvlPictureSize_ResetForTests();
