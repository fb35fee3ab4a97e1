#include "platform/TkoPlataforma.h"

#include <iostream>

int main()
{
    std::cout << "Tecoro: " << tecoro::plataforma::CaminhoDoExecutavel() << '\n';
    return 0;
}
