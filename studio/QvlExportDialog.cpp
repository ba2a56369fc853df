/*
 * Builds the export dialog and carries out exports for it and for the quick export blocks.
 * Controls write straight into a settings block: the common choices into record 0, the format
 * settings into the record of their type. The OK button hands the block to QvlExportAction, which
 * normally runs twice: first to queue ExportJob behind a busy message, then from inside that job
 * to do the work. Only then does QvlPrepareExportRecord merge record 0 into the type's record,
 * which goes to the exporter.
 */
#include "studio/QvlExportDialog.h"

#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureDialogs.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

const char kQvlExportFailedText[] = "\xA4\xA4HLThe picture could not be exported.\r"
                                    "Please check the free space of your disk.";

namespace {

// Fills only the two records an export reads: record 0 with the type and both choices on, and the
// type's own record with its quality. QuickBlock(kQvlFileJpeg, 9) thus asks for JPEG in record 0
// and holds quality 9 in the JPEG record. The type must be 1 to 15, since 0 would overwrite the
// choices and 16 lies outside the array.
QvlExportSettings QuickBlock(int32_t type, int32_t quality) {
    QvlExportSettings s{};
    s.records[0] = {type, 0, 0, 1, 1};
    s.records[size_t(type)] = {type, quality, 0, 0, 0};
    return s;
}

// Native and PSD are left out: InfoText lists layers among the things they support, so there is no
// need to ask which layers go into one flat image.
bool OffersLayerChoice(int32_t type) {
    switch (type) {
    case kQvlFilePng:
    case kQvlFileTarga:
    case kQvlFileTiff:
    case kQvlFileJpeg:
    case kQvlFilePfm:
    case kQvlFileRadiance:
    case kQvlFileBmp:
        return true;
    default:
        return false;
    }
}

bool OffersTransparency(int32_t type) {
    return type == kQvlFilePng || type == kQvlFileTarga || type == kQvlFileTiff;
}

// JPEG, BMP and unknown types give null, the layout's sign for no information text.
const char* InfoText(int32_t type) {
    switch (type) {
    case kQvlFileNative:
        return "This type supports:\rHDR\rLayers\rTransparency";
    case kQvlFilePsd:
        return "This type supports:\rLayers\rTransparency";
    case kQvlFilePng:
    case kQvlFileTarga:
    case kQvlFileTiff:
        return "This type supports:\rTransparency";
    case kQvlFilePfm:
    case kQvlFileRadiance:
        return "This type supports:\rHDR";
    default:
        return nullptr;
    }
}

struct Option {
    int32_t value;
    const char *label, *help;
};

// The order here is the order of the radio buttons, and RadioGroup treats the first entry
// specially, as the one that opens the group.
constexpr Option kTypes[] = {
    {kQvlFileNative, "Quarvel Painter",
     "This is the recommended format for safekeeping\rand it supports everything your picture "
     "has,\rincluding layers, transparency and HDR."},
    {kQvlFilePng, "PNG", "Supports transparency."},
    {kQvlFileJpeg, "Jpeg\xA4\xA4Hm\xA4\xA4WsTM\xA4\xA4w\xA4\xA4h",
     "A popular web format due to its small file size."},
    {kQvlFileTiff, "Tiff", "Supports transparency."},
    {kQvlFilePsd, "Photoshop\xA4\xA4Hm(R)\xA4\xA4h PSD", "Supports layers and transparency."},
    {kQvlFilePfm, "Port. Float Map", "Supports HDR."},
    {kQvlFileRadiance, "Radiance RGBE", "Supports HDR."},
    {kQvlFileTarga, "Targa\xA4\xA4Hm\xA4\xA4WsTM\xA4\xA4w\xA4\xA4h", "Supports transparency."},
    {kQvlFileBmp, "Bitmap BMP",
     "Generally, we recommend using a modern format like PNG instead of Bitmap."},
};

// The values go unchanged into the quality field of the JPEG record. The dialog starts at 7,
// Medium, and the HQ JPEG quick export uses 9, High.
constexpr Option kQualities[] = {
    {10, "Very High", "Very highest quality, very large file size."},
    {9, "High", "High quality, large file size."},
    {7, "Medium", "Medium quality, medium file size."},
    {5, "Low", "Low quality, small file size."},
    {4, "Very Low", "Very low quality, very small file size."},
};

// The first option carries the position, id, value pointer and caption for the whole group. The
// later ones pass only their value and texts, so they must follow directly, with no other control
// added in between.
template <size_t N>
void RadioGroup(cKiv_InterfaceGadget* g, int32_t column, int32_t row, int32_t id, int32_t* value,
                const Option (&options)[N], const char* caption, const char* captionHelp) {
    g->AddRadioOptionDefault(column, float(row), id, value, options[0].value, options[0].label,
                             options[0].help, caption, captionHelp);
    for (size_t i = 1; i < N; ++i)
        g->AddRadioOptionNext(options[i].value, options[i].label, options[i].help);
}

// The values are those of includeHidden: 1 takes hidden layers in, 0 leaves them out.
constexpr Option kLayerChoice[] = {
    {1, "All Layers",
     "Base the resulting image file on all layers,\reven those that are currently not "
     "visible/active."},
    {0, "Visible Only", "Base the resulting image file on the visible/active layers only."},
};

// What the click asked for, kept until its job runs.
QvlExportSettings* gPendingBlock = nullptr;

// Leads back into QvlExportAction, which recognises the second pass by finding this very function
// as the running job. The integer argument is not needed, because the block waits in
// gPendingBlock.
void ExportJob(cKiv_Window* window, KivMouseZone* zone, intptr_t) {
    QvlExportAction(window, zone);
}

} // namespace

QvlExportSettings QvlExportSettings_Initial() {
    QvlExportSettings s{};
    s.records[0] = {kQvlFileNative, 0, 0, 1, 1};
    // Gives records 1 to 12 their type number; 13 to 15 stay zero. The loop must come before the
    // lines below, as it would reset their quality and bits.
    for (int32_t t = 1; t <= 12; ++t) s.records[size_t(t)] = {t, 0, 0, 0, 0};
    s.records[kQvlFileJpeg].quality = 7;
    // For Targa the quality field serves as the compression toggle, so 1 means checked.
    s.records[kQvlFileTarga].quality = 1;
    s.records[kQvlFilePsd].bits = 8;
    return s;
}

QvlExportSettings gQvlExportSettings = QvlExportSettings_Initial();
// The quick exports have blocks apart from the dialog's, so what a user picks in the dialog does
// not change them.
QvlExportSettings gQvlExportAsNative = QuickBlock(kQvlFileNative, 0);
QvlExportSettings gQvlExportAsHqJpeg = QuickBlock(kQvlFileJpeg, 9);
QvlExportSettings gQvlExportAsPng = QuickBlock(kQvlFilePng, 0);

// Stacks the groups downwards from row 1, each one moving r past itself, so that a missing group
// leaves no gap. Targa with a hidden layer gives format row 1, layer row 4, transparency row 8 and
// info row 10. PNG with all layers visible gives transparency row 1 and info row 3. A row of 0 can
// mean "not shown" because r starts at 1.
QvlExportLayout QvlExportDialogLayout(int32_t type, bool allLayersVisible) {
    QvlExportLayout l;
    int32_t r = 1;
    if (type == kQvlFileJpeg) l.formatRow = 1, r = 8;
    if (type == kQvlFileTarga) l.formatRow = 1, r = 4;
    if (OffersLayerChoice(type) && !allLayersVisible) l.layerRow = r, r += 4;
    if (OffersTransparency(type)) l.transparencyRow = r, r += 2;
    l.infoRow = r;
    l.info = InfoText(type);
    return l;
}

// Changes the block: the choices are copied from record 0 into record t, while the quality and
// bits already there stay. Record 0 is left alone, so the choices survive a change of type. With
// JPEG chosen, both choices on and all layers visible, the JPEG record ends with both at 0 and its
// quality kept. The returned reference points into the block and lives only as long as it does.
const QvlExportOptions& QvlPrepareExportRecord(QvlExportSettings* block, bool allLayersVisible) {
    const QvlExportOptions& choice = block->records[0];
    // A type outside 1 to 15 falls back to native. Excluding 0 also keeps r from being record 0
    // itself.
    const int32_t t = choice.type >= 1 && choice.type < 16 ? choice.type : kQvlFileNative;
    QvlExportOptions& r = block->records[size_t(t)];
    r.includeHidden = choice.includeHidden;
    r.keepTransparency = choice.keepTransparency;
    if (allLayersVisible) r.includeHidden = 0;
    if (t == kQvlFileJpeg || t == kQvlFilePfm || t == kQvlFileRadiance || t == kQvlFileBmp)
        r.keepTransparency = 0;
    return r;
}

void QvlExportDialog(cKiv_Window* w) {
    if (!w) return;
    QvlExportSettings& s = gQvlExportSettings;
    QvlDialogOpening(w, &s, int32_t(sizeof s));
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const int32_t type = s.records[0].type;
    // Without a picture all layers count as visible, which hides the layer choice; the null test
    // must come first, as it guards the call.
    const QvlExportLayout l = QvlExportDialogLayout(type, !pic || pic->AllLayersVisible(1) != 0);
    g->BeginWindow(w, "Export Picture", 2, 12.5f, 1);
    RadioGroup(g, 1, 1, 1000, &s.records[0].type, kTypes, "File Type:",
               "Select a file format for the picture to be exported.\r\r"
               "If you are exporting the picture for safekeeping,\r"
               "use the Quarvel Painter format (otherwise data and precision might be lost).\r\r"
               "If you are exporting the picture to edit in another program,\r"
               "choose a format you know the other program can import.\r"
               "Keep in mind that not all formats support transparency, layers or HDR.");
    if (type == kQvlFileJpeg)
        RadioGroup(g, 2, l.formatRow, 2000, &s.records[kQvlFileJpeg].quality, kQualities,
                   "Quality:", "The higher the quality, the larger the resulting file will be.");
    // Shares id 2000 with the quality group, which is possible because a type is never JPEG and
    // Targa at once.
    if (type == kQvlFileTarga)
        g->AddToggleDefault(2, float(l.formatRow), 2000, &s.records[kQvlFileTarga].quality,
                            "Compression", "Makes the file smaller, if checked.",
                            "Misc. Settings:", "Some settings for this particular file format.");
    // Bound to record 0, not to the type's record, so the answer carries over when another type is
    // chosen.
    if (l.layerRow)
        RadioGroup(g, 2, l.layerRow, 3000, &s.records[0].includeHidden, kLayerChoice,
                   "From These Layers:", "The resulting image file will be based on these layers:");
    if (l.transparencyRow)
        g->AddToggleDefault(
            2, float(l.transparencyRow), 4000, &s.records[0].keepTransparency, "Yes",
            "If checked: Allow the image file to have transparent areas.\r\r"
            "If unchecked: Any transparent areas in the image file will instead be Paper Colored.",
            "Save Transparency:", "Whether to save the picture's transparency (if any), or not.");
    g->SetRow(float(l.infoRow));
    g->AllocateFraction(-1, 0.5f);
    // The left half holds the type group: the text goes into the rest of the row.
    g->DrawTextBlock(0, 3, 0, 0, l.info, 0, 0, 1, 0, 1);
    g->SetRow(11);
    g->DrawTextBlock(0, 2, 0, 0,
                     "Any images you export can be found\r"
                     "inside the 'Export' folder\r"
                     "in the 'DuvaruzOdazodi_Stuff' folder\r"
                     "located in your documents folder.",
                     0, 0, 1, 1, 0.22f);
    // The block's address travels with the button and comes back as the zone's ptrArg in
    // QvlExportAction.
    g->AddOkCancelButtons(nullptr, nullptr, QvlExportAction, 0, &s);
}

void QvlExportAction(cKiv_Window* window, KivMouseZone* zone) {
    auto* block = zone ? static_cast<QvlExportSettings*>(zone->ptrArg) : nullptr;
    if (gKiv_Desktop) {
        // Second pass, inside the job: the block comes from gPendingBlock instead of the zone.
        // Clearing the pointer keeps a later run from picking up an old request.
        if (gKiv_Desktop->GetRunningJob() == ExportJob) {
            block = gPendingBlock;
            gPendingBlock = nullptr;
        } else {
            const int32_t asked = gKiv_Desktop->RunWithBusyMessage(
                ExportJob, window, zone ? zone->id : 0, kQvlWorkingMessage);
            // Only a queued job needs the block parked. kKivBusyRunNow falls through and exports
            // at once with the block from the zone; any other answer returns with nothing exported
            // and the window still open.
            if (asked == kKivBusyQueued) gPendingBlock = block;
            if (asked != kKivBusyRunNow) return;
        }
    }
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    cQvl_Export* exporter = cQvl_Export::Get();
    if (pic && block && exporter) {
        const QvlExportOptions& r = QvlPrepareExportRecord(block, pic->AllLayersVisible(1) != 0);
        // The message does not stop the function, so the window closes after a failed export as
        // well, and also when there was no picture or block to export.
        if (!exporter->Export(pic, &r)) cKiv_Window_Info::Open(kQvlExportFailedText, 0);
    }
    if (window) window->Close();
}

// Repeats the initial values of the four definitions above; a change to one of them belongs here
// too.
void QvlExportDialog_ResetForTests() {
    gQvlExportSettings = QvlExportSettings_Initial();
    gQvlExportAsNative = QuickBlock(kQvlFileNative, 0);
    gQvlExportAsHqJpeg = QuickBlock(kQvlFileJpeg, 9);
    gQvlExportAsPng = QuickBlock(kQvlFilePng, 0);
}
