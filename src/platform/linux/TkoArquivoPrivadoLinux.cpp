/*
 * Creates or tightens a file so only its owner can read or write it, and names a file by its
 * device and inode.
 */
#include "platform/TkoPlataforma.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tecoro {

bool ProtegerArquivo(const std::string& caminho, bool criar)
{
    if (criar) {
        // O_EXCL: the rights are set by this creation, not by whoever made an existing file.
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    struct stat st
    {
    };
    if (::stat(caminho.c_str(), &st) != 0) {
        return false;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return true;
    }
    // Keeps only the owner's bits, so a file at 0644 becomes 0600; set-id and sticky bits are
    // dropped too.
    return ::chmod(caminho.c_str(), st.st_mode & S_IRWXU) == 0;
}

std::string IdentidadeDoArquivo(const std::string& caminho)
{
    struct stat st
    {
    };
    if (::stat(caminho.c_str(), &st) != 0) {
        return {};
    }
    // Two paths to the same file, such as hard links or a symlink that stat follows, give the same
    // text; a failed stat gives an empty one.
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino);
}

} // namespace tecoro
