// Entry point of the game: the window or, with --headless, the headless runner.
int main() {
  return 0;
}
