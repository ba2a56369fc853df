// A gl-test fixture with the drawing state started on an offscreen view of a given size.
#pragma once

#include "foundation/KivHandle.h"
#include "platform/KivGL.h"
#include "host/HostGLTest.h"

class KivGLViewTest : public KivHostGLTest {
protected:
    void SetUp() override { handlesAtStart_ = KivHandle_CountLive(); }
    // A view of width x height pixels after the engine's start-up of the drawing state.
    void MakeView(int32_t width, int32_t height) {
        MakeContext(width, height);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {width, height};
        ASSERT_EQ(KivGL_Init(0), 0);
    }
    // The 2D pixel overlay with lighting and depth test off, cleared to `clear` (0xRRGGBB).
    void Begin2DFlat(uint32_t clear = 0) {
        glClearColor(((clear >> 16) & 0xFF) / 255.0f, ((clear >> 8) & 0xFF) / 255.0f,
                     (clear & 0xFF) / 255.0f, 1);
        KivGL_ClearColorAndDepth();
        KivGL_EnableLighting(0);
        KivGL_SetDepthMode(0);
        KivGL_Begin2D();
    }
    void TearDown() override {
        // Scratch buffers and tiled-texture records are all given back.
        EXPECT_EQ(KivHandle_CountLive(), handlesAtStart_);
        KivGL_Reset();
        KivHostGLTest::TearDown();
    }

    uint32_t handlesAtStart_ = 0;
};
