// Every field of every kind of list entry by its place in the stored entry,
// each named once; a kind's Count is its stride. The setup record, the entry
// readers and the package tool's list tables address fields through these.
#pragma once

namespace orv::field {

namespace registry_variable {
enum : int { Root, Key, ValueName, Default, Count };
}
namespace registry_entry {
enum : int { Root, Key, ValueName, Data, Type, Overwrite, Uninstall, Count };
}
// A registry value the uninstaller removes, though the installation wrote none.
namespace uninstall_key {
enum : int { Root, Key, ValueName, Count };
}
namespace font {
enum : int { Name, File, Count };
}
namespace shortcut {
enum : int { Location, Name, Target, Arguments, Description, IconFile, IconIndex, WorkingFolder, Count };
}
namespace file {
enum : int { Target, Overwrite, Time, Uninstall, Attributes, Count };
}
namespace folder {
enum : int { Path, Uninstall, Count };
}
namespace command {
enum : int { Note, File, Parameters, Show, Timing, Wait, Count };
}
namespace ini {
enum : int { File, Section, Key, Value, Overwrite, Uninstall, Count };
}
namespace extra_uninstall {
enum : int { Code, Path, Count };
}
namespace component {
enum : int { Path, Uninstall, Count };
}
namespace language {
enum : int { Name, LanguageId, LicenceKind, InformationKind, Count };
}
// One message a text, 87 for each language.
namespace message {
enum : int { Text, Count };
}

}  // namespace orv::field
