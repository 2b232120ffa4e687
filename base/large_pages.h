// The program's static stores on large pages.
#pragma once

// Asks the kernel to back the static stores (the zero-initialised data: grids, image, ranking
// buffers, about 14 MB) with 2 MiB pages wherever a whole one fits, before anything touches them.
// Between two recomputations the window sleeps, and the next one then met its working set in some
// 3000 pages of 4 KiB whose address translations had to be walked again; on 2 MiB pages that is a
// handful. Only a request: where the kernel does not grant it (or on other systems) nothing
// changes, and no result ever depends on it. Call once, at start-up.
void AskForLargePages();
