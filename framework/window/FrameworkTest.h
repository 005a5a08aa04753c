// FrameworkTest.h - the test interface of the framework's windows, menus, hot keys and shell messages: a fresh start between tests. The programs never call it.
#pragma once

/// Destroys every framework window (the tooltip window too), then forgets the menus (their Carbon
/// menus are the Toolbox's to dispose of), the menu bar list, the hot keys,
/// the raw key-down filter, the queued shell messages and their procedures,
/// the prepare-command chain,
/// the double-click record, the drag in progress and the scratch port.
void VXTestResetFramework();
/// Forgets the last click, so that the next one is no double click.
void VXTestForgetDoubleClick();
