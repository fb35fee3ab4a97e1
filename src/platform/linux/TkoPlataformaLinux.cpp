/*
 * Gives the running program's path from /proc/self/exe, or an empty string when the link cannot be
 * read.
 */
#include "platform/TkoPlataforma.h"

#include <climits>
#include <unistd.h>

namespace tecoro::plataforma {

std::string CaminhoDoExecutavel()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return {};
    }
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace tecoro::plataforma
