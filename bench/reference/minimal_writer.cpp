// The reference for the converter's start-up: the least a C++ program
// started with the converter's arguments does, writing one small file (the
// last argument) through the standard library and exiting.

#include <fstream>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ofstream out(argv[argc - 1], std::ios::binary);
  out << "Hello\r\n";
  return out ? 0 : 1;
}
