@echo off
rem Northwind Notes: the example product. It opens its readme in Notepad.
start "" notepad "%~dp0README.txt"
