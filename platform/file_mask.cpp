/*
 * Sets the mask of the whole process, for files created afterwards.
 */
#include "platform/file_mask.h"

#include <sys/stat.h>

namespace plat {

void UseShellFileMask() { ::umask(022); }

}  // namespace plat
