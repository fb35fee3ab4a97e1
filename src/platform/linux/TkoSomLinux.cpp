#include "platform/TkoSom.h"

#include <fcntl.h>
#include <unistd.h>

namespace tecoro {

void Bipe() noexcept
{
    // The terminal bell is the one alert every Linux session has; without a controlling terminal (a desktop
    // launch, a headless test) the open fails and there is nothing to do. Non-blocking, so a stopped
    // terminal cannot hold the caller.
    const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const ssize_t escrito = write(fd, "\a", 1);
    (void)escrito;
    close(fd);
}

} // namespace tecoro
