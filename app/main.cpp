#include <cstdio>

int main() {
    std::puts("Vorlanto 5.7.10: work in progress");
    return 0;
}
