// The HTTP downloader as an engine component.
#include "scriptlibs/stores/httpdownloader.h"

namespace httpdownloader {

bool CreateComponent() { return CreateDownloader(); }

void DestroyComponent() { DestroyDownloader(); }

}  // namespace httpdownloader
