/*
 * Hands the arguments after the program name to runCli; an escaping exception prints its message
 * to standard error and exits 1.
 */
#include "tabwright/cli/cli.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    try {
        return tabwright::cli::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                      std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "tabwright-cli: " << e.what() << "\n";
        return 1;
    }
}
