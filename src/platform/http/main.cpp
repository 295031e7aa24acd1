#include "platform/http/HostProgram.h"

int main(int argc, char** argv) {
    return zr::http::RunKoltServer(argc, argv);
}
