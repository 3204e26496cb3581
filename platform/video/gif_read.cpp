/*
 * Decodes the whole GIF with giflib, then replays its frames onto one screen of palette indices
 * and keeps a copy of that screen with each frame. The first frame that plain copying cannot
 * replay ends the loop; the frames before it stay in the clip, so callers must go by the result.
 */
#include "platform/video/gif_read.h"

#include <gif_lib.h>

#include <cstring>

namespace platform {

bool read_gif(const std::string& path, GifClip& clip, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    // A file that does not open leaves the caller's clip as it was; any later failure has emptied
    // it first.
    if (gif == nullptr) {
        error = path + ": " + GifErrorString(code);
        return false;
    }
    bool ok = DGifSlurp(gif) == GIF_OK;
    if (!ok) error = path + ": " + GifErrorString(gif->Error);
    if (ok && gif->SColorMap == nullptr) {
        error = path + ": no global colour table";
        ok = false;
    }
    clip = GifClip{};
    if (ok) {
        clip.width = gif->SWidth;
        clip.height = gif->SHeight;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            clip.palette.push_back({c.Red, c.Green, c.Blue});
        }
    }
    // After a failure above, width and height are still 0 and the buffer is empty.
    std::vector<uint8_t> screen(static_cast<size_t>(clip.width) * clip.height, ok ? gif->SBackGroundColor : 0);
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The looping block comes before the first frame: its name, then its data.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                // The repeat count follows the leading 1, low byte first: 1, 0, 0 loops for ever,
                // 1, 5, 0 does not.
                clip.loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        // Disposal 0 (unspecified) passes as well as 1. The bounds keep the copy below inside the
        // screen: at width 320, a frame 20 wide may start at 300 but not at 301.
        if (control.DisposalMode > DISPOSE_DO_NOT || control.TransparentColor != NO_TRANSPARENT_COLOR ||
            d.Interlace || d.Left < 0 || d.Top < 0 || d.Left + d.Width > clip.width ||
            d.Top + d.Height > clip.height) {
            error = path + ": frame " + std::to_string(i) + " is not a plain rectangle on the screen";
            ok = false;
            break;
        }
        for (int row = 0; row < d.Height; ++row) {
            std::memcpy(screen.data() + static_cast<size_t>(d.Top + row) * clip.width + d.Left,
                        image.RasterBits + static_cast<size_t>(row) * d.Width, static_cast<size_t>(d.Width));
        }
        // The screen is copied, not moved, as the next frame draws over it.
        clip.frames.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime, screen});
    }
    DGifCloseFile(gif, &code);
    return ok;
}

}  // namespace platform
