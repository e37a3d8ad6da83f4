/*
 * Turns the text of two command-line options into the lists the benchmarks loop over.
 * readTrackingChoices reads both options, then hands them to chooseKinds and chooseRecovery, which
 * replace whatever their output vector held.
 */
#include "tracking_choices.hpp"

#include <cstdio>
#include <sstream>

#include "tracking/trackers.hpp"

namespace bench {

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream in(list);
    // Spaces are kept: "KCF,,CSRT," gives KCF and CSRT, but "KCF, CSRT" gives " CSRT" as its
    // second item.
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

bool chooseKinds(const std::string& list, const char* program, std::vector<std::string>& kinds) {
    kinds = splitList(list);
    // A list of commas alone also ends up here and selects the default kinds.
    if (kinds.empty()) {
        for (const std::string& kind : app::trackerKinds()) {
            if (app::trackerAvailable(kind)) kinds.push_back(kind);
        }
    }
    for (const std::string& kind : kinds) {
        if (!app::trackerAvailable(kind)) {
            std::fprintf(stderr, "%s: no tracker kind here: %s\n", program, kind.c_str());
            return false;
        }
    }
    return true;
}

bool chooseRecovery(const std::string& choice, const char* program, std::vector<bool>& settings) {
    settings.clear();
    if (choice == "on" || choice == "both") settings.push_back(true);
    if (choice == "off" || choice == "both") settings.push_back(false);
    if (settings.empty()) {
        std::fprintf(stderr, "%s: --recovery takes on, off or both, not %s\n", program,
                     choice.c_str());
        return false;
    }
    return true;
}

bool readTrackingChoices(const cv::CommandLineParser& parser, const char* program,
                         std::vector<std::string>& kinds, std::vector<bool>& recoveries) {
    const std::string kindList = parser.get<std::string>("kinds");
    const std::string recoveryChoice = parser.get<std::string>("recovery");
    // The parser records a failed get instead of throwing, so this check must follow the reads.
    if (!parser.check()) {
        parser.printErrors();
        return false;
    }
    // A bad kind stops here, leaving `recoveries` untouched and only one message printed.
    return chooseKinds(kindList, program, kinds) &&
           chooseRecovery(recoveryChoice, program, recoveries);
}

}  // namespace bench
