/*
 * Holds the default wizard, install and uninstall texts in message-number order and turns them
 * into one language's message list for a given product name. DefaultMessages walks the whole table
 * once and passes each pattern through WithProduct from the settings table, so messages and
 * setting defaults follow the same "%p" rule. The result has one element per table slot, in table
 * order. That is the shape the record builder copies for each language's block of
 * kMessagesPerLanguage texts.
 */
#include "messages_table.h"

#include <array>

#include "settings_table.h"
#include "format/setup_record.h"

namespace orv::tool {

namespace {

// The array's size is fixed by kMessagesPerLanguage, not by its initialisers, which ties the
// number of default messages to the format constant. The number before each string is its message
// number, one above its array index. Line breaks inside the texts are written as "\r\n" pairs and
// are kept as given, and texts without "%p" pass through unchanged.
constexpr std::array<const char*, kMessagesPerLanguage> kMessages = {{
    /* 1 */ "Welcome to the %p Setup Wizard",
    /* 2 */ "This wizard will guide you through the installation of %p.\r\n\r\n"
            "It is recommended that you close all other applications before starting Setup.\r\n\r\n"
            "Click Next to continue.",
    /* 3 */ "Setup will install %p in the following folder. To install in a different folder, "
            "click Browse and select another folder. Click Next to continue.",
    /* 4 */ "Click Install to continue with the installation, or click Back if you want to review "
            "or change any settings.",
    /* 5 */ "Please wait while %p is being installed.",
    /* 6 */ "Completing the %p Setup Wizard",
    /* 7 */ "%p has been installed on your computer.\r\n\r\nClick Finish to close this wizard.",
    /* 8 */ "For installing %p on disk ",
    /* 9 */ "License Agreement",
    /* 10 */ "Please review the license terms before installing %p.",
    /* 11 */ "Choose Install Location",
    /* 12 */ "Choose the folder in which to install %p.",
    /* 13 */ "Choose a Start Menu Folder for the %p shortcuts.",
    /* 14 */ "Select shortcuts",
    /* 15 */ "Select additional shortcuts.",
    /* 16 */ "Ready to Install",
    /* 17 */ "Please wait while %p is being installed.",
    /* 18 */ "If you accept the terms of the agreement, click I Agree to continue. You must accept "
             "the agreement to install %p.",
    /* 19 */ "Select the Start Menu folder in which you would like to create the program's shortcuts. "
             "You can also enter a name to create a new folder.",
    /* 20 */ "Launch %p",
    /* 21 */ "View Readme",
    /* 22 */ "I Agree",
    /* 23 */ "Next >",
    /* 24 */ "< Back",
    /* 25 */ "Cancel",
    /* 26 */ "Install",
    /* 27 */ "Browse...",
    /* 28 */ "Do not create shortcuts",
    /* 29 */ "Destination folder",
    /* 30 */ "Choose Start Menu folder",
    /* 31 */ "Create a Desktop icon",
    /* 32 */ "Create shortcut in start menu",
    /* 33 */ "Create a Quick Launch icon",
    /* 34 */ "Information",
    /* 35 */ "Copy: ",
    /* 36 */ "Impossible create file:",
    /* 37 */ "Creating registry entries...",
    /* 38 */ "Creating shortcuts...",
    /* 39 */ "Saving uninstall information...",
    /* 40 */ "Removing backup files...",
    /* 41 */ "Finish",
    /* 42 */ "Installation %p",
    /* 43 */ "Destination folder:\r\n",
    /* 44 */ "Start Menu Folder:\r\n",
    /* 45 */ "Additional shortcuts:\r\n",
    /* 46 */ "Are you sure you want to quit %p?",
    /* 47 */ "Insert setup disk %p #",
    /* 48 */ " insufficiently free place. Try to choose other disk.",
    /* 49 */ "Select the folder to install %p in:",
    /* 50 */ "Select the additional shortcuts Setup should create while installing %p, then click Next.",
    /* 51 */ "Extracting files...",
    /* 52 */ "This program must be run on ",
    /* 53 */ "Enter the password",
    /* 54 */ "This setup is password protected.",
    /* 55 */ "Please enter the password to install %p, then click Next to continue.",
    /* 56 */ "Installation password",
    /* 57 */ "Execute the commands...",
    /* 58 */ "Registering: ",
    /* 59 */ "Install %p is breaking.",
    /* 60 */ "Creating INI entries...",
    /* 61 */ "Installing",
    /* 62 */ "Setup is now ready to begin installing %p on your computer.",
    /* 63 */ "This wizard will remove %p from your computer. Click Uninstall to start the removal.",
    /* 64 */ "Uninstall",
    /* 65 */ "Uninstalling from:",
    /* 66 */ "Yes, restart the computer now",
    /* 67 */ "No, I will restart the computer later",
    /* 68 */ "Uninstall %p",
    /* 69 */ "Remove %p from your computer.",
    /* 70 */ "Completed",
    /* 71 */ "Uninstallation Complete",
    /* 72 */ "Uninstall was completed successfully.",
    /* 73 */ "Delete File: ",
    /* 74 */ "Please wait while each of the following components is removed...",
    /* 75 */ "Remove Directory: ",
    /* 76 */ "%p was successfully removed. Click Finish to close this wizard.",
    /* 77 */ "You really want to break removing %p?",
    /* 78 */ "Unregistering: ",
    /* 79 */ "%p has been installed on your computer. Your computer must be restarted in order to "
             "complete the installation. Do you want to restart now?",
    /* 80 */ "Creating directories...",
    /* 81 */ "Visit product uninstall web page",
    /* 82 */ "Please read following information.",
    /* 83 */ "Setup has finished installing %p on your computer.",
    /* 84 */ "Visit product web site",
    /* 85 */ "You must be logged in as an administrator when installing this program.",
    /* 86 */ "This setup requires a different version of the .NET Framework. Please install it and "
             "run this setup again.",
    /* 87 */ "The .NET Framework can be obtained from the web. Would you like to do this now?",
}};

}  // namespace

// Builds a fresh list on every call and returns it by value. With product "Foo", message 1 becomes
// "Welcome to the Foo Setup Wizard", and message 24, "< Back", is copied as it is.
std::vector<std::string> DefaultMessages(const std::string& product) {
  std::vector<std::string> messages;
  // Reserving the table size up front means the push_back loop below never reallocates.
  messages.reserve(kMessages.size());
  // The range-for visits the slots in index order, which keeps element m - 1 holding message m.
  for (const char* pattern : kMessages) messages.push_back(WithProduct(pattern, product));
  // With an empty product every "%p" is simply removed, so message 7 would then begin " has been
  // installed on your computer."
  return messages;
}

}  // namespace orv::tool
