// How the window's process keeps the memory that a translation run gives back.
#pragma once

namespace kivo::ui {

// A run over a long text allocates and frees a few large buffers (the input read out of its box,
// the output on its way into the other, the boxes' own texts). The C library hands such buffers
// back to the system when they are freed, and the next run then pays a page fault for every
// 4 KiB it touches again: for a 1 MB text, a third of what the engine spends on it. This keeps
// freed memory, up to a bound, in the process for the next run instead. (BM_WindowBesideHeadless
// at 1 MB: the window run takes 2.2 times as long as the engine alone without it, 1.8 with it.)
// Call it once, before the window is made.
void KeepFreedMemoryForReuse();

}  // namespace kivo::ui
