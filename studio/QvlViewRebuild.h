// The studio's way to make the picture view recomposite the whole picture on its next frame.
#pragma once

// Nothing without a picture view.
void QvlRequestViewRebuild();
