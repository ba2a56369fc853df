// The export dialog's option column by type, the record rules the action applies, the quick
// exports, and real exports under a temporary home read back by the importer.
#include "studio/QvlExportDialog.h"

#include "foundation/KivFil.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivDialog.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A row of 0 stands for a control the type does not get. The layer choice takes four rows where it
// is shown: PNG has it at 1 and transparency at 5, and with all layers visible it drops out and
// transparency moves up to 1. Targa shows the same step, 4 to 8, below its format row.
TEST(ExportDialogLayout, TheOptionColumnFollowsTheType) {
    struct Case {
        int32_t type;
        bool allVisible;
        int32_t formatRow, layerRow, transparencyRow;
        const char* info;
    } cases[] = {
        {kQvlFileNative, false, 0, 0, 0, "This type supports:\rHDR\rLayers\rTransparency"},
        {kQvlFileJpeg, false, 1, 8, 0, nullptr},
        {kQvlFileJpeg, true, 1, 0, 0, nullptr},
        {kQvlFilePng, true, 0, 0, 1, "This type supports:\rTransparency"},
        {kQvlFilePng, false, 0, 1, 5, "This type supports:\rTransparency"},
        {kQvlFileTarga, false, 1, 4, 8, "This type supports:\rTransparency"},
        {kQvlFilePsd, false, 0, 0, 0, "This type supports:\rLayers\rTransparency"},
        {kQvlFileRadiance, false, 0, 1, 0, "This type supports:\rHDR"},
        {kQvlFileBmp, true, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.allVisible ? " all visible" : ""));
        const QvlExportLayout l = QvlExportDialogLayout(c.type, c.allVisible);
        EXPECT_EQ(l.formatRow, c.formatRow);
        EXPECT_EQ(l.layerRow, c.layerRow);
        EXPECT_EQ(l.transparencyRow, c.transparencyRow);
        // A type with nothing to list must give a null pointer, not an empty string.
        if (c.info)
            EXPECT_STREQ(l.info, c.info);
        else
            EXPECT_EQ(l.info, nullptr);
    }
}

// The choices made in records[0] go to the chosen type's record, cut to what applies. The
// hidden-layers choice is dropped when all layers are visible, so PNG with 1 becomes 0 there.
// Transparency survives for PNG, TIFF and the native type and becomes 0 for JPEG, PFM, Radiance
// and BMP.
TEST(ExportRecord, ChoicesGoToTheTypesRecordWithinTheTypesMeans) {
    struct Case {
        int32_t type;
        bool allVisible;
        int32_t hidden, transparency; // the choices
        int32_t wantHidden, wantTransparency;
    } cases[] = {
        {kQvlFilePng, false, 1, 1, 1, 1},    {kQvlFilePng, true, 1, 1, 0, 1},
        {kQvlFilePng, false, 0, 0, 0, 0},    {kQvlFileJpeg, false, 1, 1, 1, 0},
        {kQvlFilePfm, false, 1, 1, 1, 0},    {kQvlFileRadiance, true, 1, 1, 0, 0},
        {kQvlFileBmp, false, 0, 1, 0, 0},    {kQvlFileTiff, true, 0, 1, 0, 1},
        {kQvlFileNative, false, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << " " << c.allVisible << " " << c.hidden << c.transparency);
        // A fresh block for each case, because the call writes into the block it is given.
        QvlExportSettings s = QvlExportSettings_Initial();
        s.records[0].type = c.type;
        s.records[0].includeHidden = c.hidden;
        s.records[0].keepTransparency = c.transparency;
        const QvlExportOptions& r = QvlPrepareExportRecord(&s, c.allVisible);
        // The result is a reference into the caller's block, not a copy, and the type's number is
        // its index there.
        EXPECT_EQ(&r, &s.records[size_t(c.type)]);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.includeHidden, c.wantHidden);
        EXPECT_EQ(r.keepTransparency, c.wantTransparency);
    }
    // Each type keeps its own settings: JPEG Medium, Targa compressed, PSD 8 bits.
    const QvlExportSettings s = QvlExportSettings_Initial();
    EXPECT_EQ(s.records[kQvlFileJpeg].quality, 7);
    EXPECT_EQ(s.records[kQvlFileTarga].quality, 1);
    EXPECT_EQ(s.records[kQvlFilePsd].bits, 8);
    EXPECT_EQ(s.records[0].type, kQvlFileNative);
}

TEST(ExportRecord, HqJpegExportsAtQualityNineWhateverTheDialogSays) {
    // The settings blocks are globals that this test changes, so the reset stands at both ends.
    QvlExportDialog_ResetForTests();
    // A 4 in the dialog's block shows that the quick export takes its 9 from its own block.
    gQvlExportSettings.records[kQvlFileJpeg].quality = 4;
    const QvlExportOptions& r = QvlPrepareExportRecord(&gQvlExportAsHqJpeg, false);
    EXPECT_EQ(r.type, kQvlFileJpeg);
    EXPECT_EQ(r.quality, 9);
    EXPECT_EQ(r.keepTransparency, 0);
    EXPECT_EQ(QvlPrepareExportRecord(&gQvlExportAsPng, true).keepTransparency, 1);
    EXPECT_EQ(QvlPrepareExportRecord(&gQvlExportAsNative, true).type, kQvlFileNative);
    QvlExportDialog_ResetForTests();
}

struct ExportAction : qvltest::UndoTest {
    cQvl_Export exporter{true};
    cQvl_Import importer{false};
    void TearDown() override {
        QvlExportDialog_ResetForTests();
        UndoTest::TearDown();
    }
    std::string ExportPath(const std::string& name = "") const {
        // An empty name gives the folder with a slash at its end, which the failure test cuts off.
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Export/" + name);
    }
    // The action finds its settings through the zone's ptrArg, so a zone with nothing else filled
    // in is enough to start it.
    void Run(QvlExportSettings* block) {
        KivMouseZone zone;
        zone.ptrArg = block;
        QvlExportAction(nullptr, &zone);
    }
};

TEST_F(ExportAction, QuickExportsWriteFilesTheImporterReads) {
    for (QvlExportSettings* block : {&gQvlExportAsPng, &gQvlExportAsHqJpeg, &gQvlExportAsNative}) {
        const int32_t type = block->records[0].type;
        const char* name = type == kQvlFilePng    ? "Undo.png"
                           : type == kQvlFileJpeg ? "Undo.jpg"
                                                  : "Undo.qvlp";
        SCOPED_TRACE(name);
        Run(block);
        ASSERT_TRUE(std::filesystem::exists(ExportPath(name)));
        // The importer gets a bare file name, so the export folder must be the current one. Each
        // round starts again from Documents because the path given to ChangeDir is relative to it.
        KivFil_SelectFolder(kKivFolder_Documents);
        ASSERT_TRUE(KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Export", false));
        std::unique_ptr<c_QvlPic> back(importer.ImportFile(name, false));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width, 12);
        EXPECT_EQ(back->height, 8);
    }
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
}

TEST_F(ExportAction, AFailedExportShowsOneMessage) {
    // A file where the export folder should be.
    std::filesystem::create_directories(home.Path("Documents/DuvaruzOdazodi_Stuff"));
    // The slash is cut so that the path names a file. The stream is a temporary that closes at the
    // end of the statement, so the file is on disk before the export needs the folder.
    std::ofstream(ExportPath().substr(0, ExportPath().size() - 1)) << "in the way";
    Run(&gQvlExportAsPng);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_EQ(std::strcmp(KivWindowInfo_LastTextForTests(), kQvlExportFailedText), 0);

    // Without a picture: nothing, no message.
    portfolio->DestroyAllForTests();
    Run(&gQvlExportAsPng);
    // Still the one message of the failed export above; a second would make it 2.
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
}

} // namespace
