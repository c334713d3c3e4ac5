// Stand-in for the menu-file import of the exchange services: the menu
// window's receive button calls these with the chosen file. The importers
// themselves are not part of this program yet; say so clearly instead of
// pretending a file was received.

#include <stdexcept>

#include "orders/Unit_Menu.h"

void TForm_Menu::ImportMenuFileScrambled(const std::string&) {
    throw std::runtime_error("Приём меню из файла ещё не подключён");
}

void TForm_Menu::ImportMenuFilePlain(const std::string&) {
    throw std::runtime_error("Приём меню из файла ещё не подключён");
}
