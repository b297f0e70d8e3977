#include "app/program.h"

int main() { return zantor::app::Main(); }
