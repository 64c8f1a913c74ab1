/*
 * Gives each libzip handle back through its matching call; an archive still held is discarded, not
 * saved.
 */
#include "engine/bundle/zip_handles.h"

#include <zip.h>

namespace Engine {

void ZipDiscard::operator()(zip* archive) const { zip_discard(archive); }
void ZipSourceFree::operator()(zip_source* source) const { zip_source_free(source); }
void ZipFileClose::operator()(zip_file* file) const { zip_fclose(file); }

}  // namespace Engine
