/*
 * Hands the command line to the application and returns its exit code.
 */
#include "app/ui/TkoAplicacao.h"

int main(int argc, char* argv[])
{
    return tecoro::ExecutarTecoro(argc, argv);
}
