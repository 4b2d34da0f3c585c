# Module names for the process-name test beside the program's own: the
# longest name that arrives whole (59 characters), and two that arrive cut
# to their first 59 characters (60 and 70).
set(KESTRIN_PROCESS_NAME_COPIES
    kestrin_process_name_of_exactly_fifty_nine_characters__.exe
    kestrin_process_name_of_exactly_sixty_characters_in_full.exe
    kestrin_process_name_test_with_a_module_name_of_seventy_characters.exe)
