// The program's heap. A desktop of a large area list builds a line per area
// when it opens and after each save, and a save holds the file twice: tens
// of megabytes that are freed and wanted again a moment later. Memory the
// system hands out fresh costs a page fault per page on first use, which
// for such a list took longer than reading the file.
#pragma once

namespace zantor::platform {

// Once, before the first screen: freed memory stays with the program for
// the next desktop instead of going back to the system, and the first part
// of the heap is in large pages where the system offers them.
void PrepareHeap();

}  // namespace zantor::platform
